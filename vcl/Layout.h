// The arithmetic of the window library's layout: Align bands, right anchors,
// scaling to the screen resolution and the splitter's limits. Pure functions
// over rectangles, so that tests can check the geometry without a window.
#pragma once

#include <map>
#include <span>
#include <vector>

namespace vcl {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

enum class Align { None, Top, Bottom, Client };

// A control as its window declares it at 96 pixels per inch: its
// identifier, its parent (the identifier of a container declared before it;
// 0 for the window itself), its rectangle in the parent's client area, and
// how it follows the parent's size.
struct Declared {
    int id = 0;
    int parentId = 0;
    Align align = Align::None;
    bool anchorRight = false;
    Rect bounds;
};

struct LayoutItem {
    Align align = Align::None;
    // Anchored at the right: the right edge keeps `rightMargin` pixels to the
    // parent's right edge; left, top and height stay.
    bool anchorRight = false;
    int rightMargin = 0;
    Rect bounds;  // the current rectangle in the parent's client area
};

// The rectangles of a container's children for a client area of the given
// size. Top bands stack from the top in the order of their current tops,
// bottom bands from the bottom in the order of their current bottoms (lowest
// first), a Client item takes what is left; bands keep their heights and
// span the full width. Heights and widths never go below zero.
std::vector<Rect> ArrangeChildren(int clientWidth, int clientHeight, const std::vector<LayoutItem>& items);

// A length given at 96 pixels per inch, at `dpi` (rounded to nearest).
int ScaleValue(int value, int dpi);
// A rectangle given at 96 pixels per inch: its edges are scaled, so that
// adjoining rectangles stay adjoining.
Rect ScaleRect(const Rect& rect, int dpi);

// A length at `fromDpi` pixels per inch, at `toDpi` (rounded to nearest).
int RescaleValue(int value, int fromDpi, int toDpi);

// A client length of the window at `toDpi` when it is `current` at
// `fromDpi` and declared `declared96` at 96 DPI: the declared length scaled
// from 96, and what the user added or took away scaled from `fromDpi`, so
// that a window of the declared size stays exactly that size.
int ClientAtDpi(int current, int declared96, int fromDpi, int toDpi);

// Where a child declared at 96 pixels per inch goes at `dpi` in a parent
// declared `parentWidth96` wide: its scaled rectangle, and for a right
// anchor the margin to the parent's right edge at that resolution.
struct Placement {
    Rect bounds;
    int rightMargin = 0;
};
Placement PlaceAtDpi(const Rect& declared96, int parentWidth96, int dpi);

// A declared child as the layout takes it at `dpi` in a parent declared
// `parentWidth96` wide: its place at that resolution and how it follows
// the parent's size.
LayoutItem ItemAtDpi(const Declared& declared, int parentWidth96, int dpi);

// The rectangles of a window's declared controls at `dpi`, by identifier,
// for a client area of the given size in a window declared `width96` wide:
// each control placed at the resolution in its parent, then the children of
// the window and of each container arranged in their parent's rectangle (a
// container's client area is its whole rectangle). `heights` holds the
// heights that the user gave controls, at `dpi`, by identifier. This is the
// layout that the controls' creation and their parents' realignment give.
std::map<int, Rect> ArrangeDeclared(std::span<const Declared> rows, int width96, int dpi, int clientWidth,
                                    int clientHeight, const std::map<int, int>& heights = {});

// The size the splitter gives the band above it for a proposed size: at most
// `maxSize` (which keeps the band below at its minimum), and 0 when it would
// be `minSize` or less (the band snaps shut).
int SplitterSize(int proposed, int maxSize, int minSize);

}  // namespace vcl
