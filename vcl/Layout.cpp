#include "Layout.h"

#include <algorithm>
#include <cstdint>

namespace vcl {

namespace {

int NonNegative(int v) { return v < 0 ? 0 : v; }

}  // namespace

std::vector<Rect> ArrangeChildren(int clientWidth, int clientHeight, const std::vector<LayoutItem>& items) {
    std::vector<Rect> out(items.size());
    std::vector<std::size_t> tops;
    std::vector<std::size_t> bottoms;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& item = items[i];
        out[i] = item.bounds;
        if (item.align == Align::Top) tops.push_back(i);
        if (item.align == Align::Bottom) bottoms.push_back(i);
        if (item.align == Align::None && item.anchorRight)
            out[i].width = NonNegative(clientWidth - item.rightMargin - item.bounds.left);
    }
    std::stable_sort(tops.begin(), tops.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].bounds.top < items[b].bounds.top; });
    std::stable_sort(bottoms.begin(), bottoms.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].bounds.Bottom() > items[b].bounds.Bottom(); });

    const int width = NonNegative(clientWidth);
    int top = 0;
    for (std::size_t i : tops) {
        out[i] = Rect{0, top, width, NonNegative(items[i].bounds.height)};
        top += out[i].height;
    }
    int bottom = clientHeight;
    for (std::size_t i : bottoms) {
        const int height = NonNegative(items[i].bounds.height);
        bottom -= height;
        out[i] = Rect{0, bottom, width, height};
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].align == Align::Client) out[i] = Rect{0, top, width, NonNegative(bottom - top)};
    }
    return out;
}

int ScaleValue(int value, int dpi) {
    // Rounded half away from zero, as MulDiv does.
    const std::int64_t product = static_cast<std::int64_t>(value) * dpi;
    const std::int64_t half = 48;
    return static_cast<int>(product >= 0 ? (product + half) / 96 : -((-product + half) / 96));
}

Rect ScaleRect(const Rect& rect, int dpi) {
    const int left = ScaleValue(rect.left, dpi);
    const int top = ScaleValue(rect.top, dpi);
    return Rect{left, top, ScaleValue(rect.Right(), dpi) - left, ScaleValue(rect.Bottom(), dpi) - top};
}

int RescaleValue(int value, int fromDpi, int toDpi) {
    if (fromDpi <= 0) return value;
    const std::int64_t product = static_cast<std::int64_t>(value) * toDpi;
    const std::int64_t half = fromDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / fromDpi : -((-product + half) / fromDpi));
}

int ClientAtDpi(int current, int declared96, int fromDpi, int toDpi) {
    return ScaleValue(declared96, toDpi) + RescaleValue(current - ScaleValue(declared96, fromDpi), fromDpi, toDpi);
}

Placement PlaceAtDpi(const Rect& declared96, int parentWidth96, int dpi) {
    Placement p;
    p.bounds = ScaleRect(declared96, dpi);
    p.rightMargin = ScaleValue(parentWidth96, dpi) - p.bounds.Right();
    return p;
}

LayoutItem ItemAtDpi(const Declared& declared, int parentWidth96, int dpi) {
    const Placement place = PlaceAtDpi(declared.bounds, parentWidth96, dpi);
    return LayoutItem{declared.align, declared.anchorRight, place.rightMargin, place.bounds};
}

std::map<int, Rect> ArrangeDeclared(std::span<const Declared> rows, int width96, int dpi, int clientWidth,
                                    int clientHeight, const std::map<int, int>& heights) {
    std::map<int, Rect> result;
    const auto arrange = [&](int parentId, int width, int height, int parentWidth96) {
        std::vector<LayoutItem> items;
        std::vector<int> ids;
        for (const Declared& row : rows) {
            if (row.parentId != parentId) continue;
            LayoutItem item = ItemAtDpi(row, parentWidth96, dpi);
            if (const auto h = heights.find(row.id); h != heights.end()) item.bounds.height = h->second;
            items.push_back(item);
            ids.push_back(row.id);
        }
        const std::vector<Rect> rects = ArrangeChildren(width, height, items);
        for (std::size_t i = 0; i < ids.size(); ++i) result[ids[i]] = rects[i];
    };
    arrange(0, clientWidth, clientHeight, width96);
    // Parents come before their children, so each container has its
    // rectangle when its turn comes.
    for (const Declared& row : rows)
        if (const auto at = result.find(row.id); at != result.end())
            arrange(row.id, at->second.width, at->second.height, row.bounds.width);
    return result;
}

int SplitterSize(int proposed, int maxSize, int minSize) {
    int size = std::min(proposed, maxSize);
    if (size <= minSize) size = 0;
    return size;
}

}  // namespace vcl
