// The layout arithmetic on its own: the declared geometry of the main window
// at 96 and 120 pixels per inch, and how it follows the client size.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui_support.h"

namespace {

using vcl::Rect;

// One control's expected place in its parent's client area.
struct ControlRect {
    int id;
    const char* name;
    Rect want;
};

struct LayoutCase {
    const char* name;
    int dpi;
    int clientWidth;
    int clientHeight;
    int groupHeight;
    // A row per control: the window's own children, then those of the group.
    std::vector<ControlRect> controls;
};

const LayoutCase kCases[] = {
    {"96 dpi as declared",
     96,
     486,
     359,
     145,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 486, 145}},
         {IDC_SPLITTER1, "Splitter1", {0, 145, 486, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 149, 486, 177}},
         {IDC_LWEB, "LWEB", {0, 326, 486, 14}},
         {IDC_BE, "be", {0, 340, 486, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 424, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 424, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 474, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 343, 17}},
     }},
    {"96 dpi taller by 100: only the log grows",
     96,
     486,
     459,
     145,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 486, 145}},
         {IDC_SPLITTER1, "Splitter1", {0, 145, 486, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 149, 486, 277}},
         {IDC_LWEB, "LWEB", {0, 426, 486, 14}},
         {IDC_BE, "be", {0, 440, 486, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 424, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 424, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 474, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 343, 17}},
     }},
    {"96 dpi shorter by 100: only the log shrinks",
     96,
     486,
     259,
     145,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 486, 145}},
         {IDC_SPLITTER1, "Splitter1", {0, 145, 486, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 149, 486, 77}},
         {IDC_LWEB, "LWEB", {0, 226, 486, 14}},
         {IDC_BE, "be", {0, 240, 486, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 424, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 424, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 474, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 343, 17}},
     }},
    {"96 dpi wider by 100: fields, text and bar widen, labels and button stay",
     96,
     586,
     359,
     145,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 586, 145}},
         {IDC_SPLITTER1, "Splitter1", {0, 145, 586, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 149, 586, 177}},
         {IDC_LWEB, "LWEB", {0, 326, 586, 14}},
         {IDC_BE, "be", {0, 340, 586, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 524, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 524, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 574, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 443, 17}},
     }},
    {"96 dpi narrower by 100",
     96,
     386,
     359,
     145,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 386, 145}},
         {IDC_SPLITTER1, "Splitter1", {0, 145, 386, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 149, 386, 177}},
         {IDC_LWEB, "LWEB", {0, 326, 386, 14}},
         {IDC_BE, "be", {0, 340, 386, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 324, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 324, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 374, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 243, 17}},
     }},
    {"96 dpi group dragged to 60: the log takes the difference",
     96,
     486,
     359,
     60,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 486, 60}},
         {IDC_SPLITTER1, "Splitter1", {0, 60, 486, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 64, 486, 262}},
         {IDC_LWEB, "LWEB", {0, 326, 486, 14}},
         {IDC_BE, "be", {0, 340, 486, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 424, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 424, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 474, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 343, 17}},
     }},
    {"96 dpi lower than the bands: the log has no height",
     96,
     486,
     150,
     145,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 486, 145}},
         {IDC_SPLITTER1, "Splitter1", {0, 145, 486, 4}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 149, 486, 0}},
         {IDC_LWEB, "LWEB", {0, 117, 486, 14}},
         {IDC_BE, "be", {0, 131, 486, 19}},
         {IDC_LABEL1, "Label1", {16, 16, 37, 13}},
         {IDC_LABEL2, "Label2", {17, 41, 35, 13}},
         {IDC_TXTCARPETA, "txtCarpeta", {57, 15, 424, 21}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {57, 39, 424, 21}},
         {IDC_STATICTEXT1, "StaticText1", {5, 68, 474, 32}},
         {IDC_BINICIAR, "bIniciar", {5, 105, 127, 34}},
         {IDC_BP, "bp", {136, 114, 343, 17}},
     }},
    {"120 dpi as declared: every edge scaled by 1.25",
     120,
     608,
     449,
     181,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 608, 181}},
         {IDC_SPLITTER1, "Splitter1", {0, 181, 608, 5}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 186, 608, 222}},
         {IDC_LWEB, "LWEB", {0, 408, 608, 17}},
         {IDC_BE, "be", {0, 425, 608, 24}},
         {IDC_LABEL1, "Label1", {20, 20, 46, 16}},
         {IDC_LABEL2, "Label2", {21, 51, 44, 17}},
         {IDC_TXTCARPETA, "txtCarpeta", {71, 19, 530, 26}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {71, 49, 530, 26}},
         {IDC_STATICTEXT1, "StaticText1", {6, 85, 593, 40}},
         {IDC_BINICIAR, "bIniciar", {6, 131, 159, 43}},
         {IDC_BP, "bp", {170, 143, 429, 21}},
     }},
    {"120 dpi wider by 100",
     120,
     708,
     449,
     181,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 708, 181}},
         {IDC_SPLITTER1, "Splitter1", {0, 181, 708, 5}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 186, 708, 222}},
         {IDC_LWEB, "LWEB", {0, 408, 708, 17}},
         {IDC_BE, "be", {0, 425, 708, 24}},
         {IDC_LABEL1, "Label1", {20, 20, 46, 16}},
         {IDC_LABEL2, "Label2", {21, 51, 44, 17}},
         {IDC_TXTCARPETA, "txtCarpeta", {71, 19, 630, 26}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {71, 49, 630, 26}},
         {IDC_STATICTEXT1, "StaticText1", {6, 85, 693, 40}},
         {IDC_BINICIAR, "bIniciar", {6, 131, 159, 43}},
         {IDC_BP, "bp", {170, 143, 529, 21}},
     }},
    {"144 dpi as declared: every edge scaled by 1.5",
     144,
     729,
     539,
     218,
     {
         {IDC_GROUPBOX1, "GroupBox1", {0, 0, 729, 218}},
         {IDC_SPLITTER1, "Splitter1", {0, 218, 729, 6}},
         {IDC_TXTRESULTADO, "txtResultado", {0, 224, 729, 265}},
         {IDC_LWEB, "LWEB", {0, 489, 729, 21}},
         {IDC_BE, "be", {0, 510, 729, 29}},
         {IDC_LABEL1, "Label1", {24, 24, 56, 20}},
         {IDC_LABEL2, "Label2", {26, 62, 52, 19}},
         {IDC_TXTCARPETA, "txtCarpeta", {86, 23, 636, 31}},
         {IDC_TXTNOMBREFICHERO, "txtNombreFichero", {86, 59, 636, 31}},
         {IDC_STATICTEXT1, "StaticText1", {8, 102, 711, 48}},
         {IDC_BINICIAR, "bIniciar", {8, 158, 190, 51}},
         {IDC_BP, "bp", {204, 171, 515, 26}},
     }},
};

TEST(Layout, DeclaredControlsFollowBandsAndAnchors) {
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto layout = vcl::ArrangeDeclared(DeclaredControls(), kClientWidth, c.dpi, c.clientWidth, c.clientHeight,
                                                 {{IDC_GROUPBOX1, c.groupHeight}});
        for (const ControlRect& row : c.controls) {
            SCOPED_TRACE(row.name);
            const Rect& got = layout.at(row.id);
            EXPECT_EQ(got.left, row.want.left);
            EXPECT_EQ(got.top, row.want.top);
            EXPECT_EQ(got.width, row.want.width);
            EXPECT_EQ(got.height, row.want.height);
        }
        // A control that the window lays out has its row in every case.
        for (const auto& laidOut : layout) {
            const int id = laidOut.first;
            const bool listed = std::any_of(c.controls.begin(), c.controls.end(),
                                            [id](const ControlRect& row) { return row.id == id; });
            EXPECT_TRUE(listed) << "no row for control " << id;
        }
    }
}

// The window's table declares each control once, and each parent (the
// window, or a row before its children) before the controls in it.
TEST(Layout, EveryControlHasOneRowAfterItsParent) {
    const auto rows = DeclaredControls();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << rows[i].id);
        EXPECT_NE(rows[i].id, 0);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const vcl::Declared& r) { return r.id == rows[i].id; }),
                  1);
        const bool parentBefore = rows[i].parentId == 0 ||
                                  std::any_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(i),
                                              [&](const vcl::Declared& r) { return r.id == rows[i].parentId; });
        EXPECT_TRUE(parentBefore) << "parent " << rows[i].parentId;
    }
}

TEST(Layout, BandsStackByPositionNotByListOrder) {
    // Two bottom bands listed top-first still stack lowest-first, and a
    // client item between two top bands takes what they leave.
    std::vector<vcl::LayoutItem> items(5);
    items[0] = {vcl::Align::Bottom, false, 0, {0, 300, 100, 10}};
    items[1] = {vcl::Align::Bottom, false, 0, {0, 340, 100, 20}};
    items[2] = {vcl::Align::Client, false, 0, {0, 0, 0, 0}};
    items[3] = {vcl::Align::Top, false, 0, {0, 50, 100, 5}};
    items[4] = {vcl::Align::Top, false, 0, {0, 0, 100, 40}};
    const auto rects = vcl::ArrangeChildren(200, 400, items);
    EXPECT_EQ(rects[1], (Rect{0, 380, 200, 20}));
    EXPECT_EQ(rects[0], (Rect{0, 370, 200, 10}));
    EXPECT_EQ(rects[4], (Rect{0, 0, 200, 40}));
    EXPECT_EQ(rects[3], (Rect{0, 40, 200, 5}));
    EXPECT_EQ(rects[2], (Rect{0, 45, 200, 325}));
}

TEST(Layout, AnchoredWidthNeverNegative) {
    std::vector<vcl::LayoutItem> items{{vcl::Align::None, true, 5, {57, 15, 424, 21}}};
    EXPECT_EQ(vcl::ArrangeChildren(40, 100, items)[0], (Rect{57, 15, 0, 21}));
}

TEST(Layout, ScaleRoundsToNearest) {
    struct Row {
        int value, dpi, want;
    } rows[] = {{8, 96, 8},  {486, 120, 608}, {359, 120, 449}, {114, 120, 143}, {11, 144, 17},
                {1, 120, 1}, {2, 120, 3},     {0, 120, 0},     {-2, 120, -3},   {145, 192, 290}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " at " << r.dpi);
        EXPECT_EQ(vcl::ScaleValue(r.value, r.dpi), r.want);
    }
}

TEST(Layout, RescaleBetweenResolutionsRoundsToNearest) {
    struct Row {
        int value, from, to, want;
    } rows[] = {{145, 96, 144, 218}, {218, 144, 96, 145}, {105, 96, 144, 158}, {158, 144, 96, 105},
                {7, 120, 96, 6},     {0, 144, 96, 0},     {-11, 96, 144, -17}, {19, 96, 96, 19}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " from " << r.from << " to " << r.to);
        EXPECT_EQ(vcl::RescaleValue(r.value, r.from, r.to), r.want);
    }
}

TEST(Layout, PlacementAtAResolutionKeepsTheDeclaredRightMargin) {
    struct Row {
        const char* name;
        Rect declared;
        int parentWidth96, dpi;
        Rect want;
        int wantMargin;
    } rows[] = {
        {"txtCarpeta at 96", {57, 15, 424, 21}, 486, 96, {57, 15, 424, 21}, 5},
        {"txtCarpeta at 144", {57, 15, 424, 21}, 486, 144, {86, 23, 636, 31}, 7},
        {"bp at 120", {136, 114, 343, 17}, 486, 120, {170, 143, 429, 21}, 9},
        {"bp at 144", {136, 114, 343, 17}, 486, 144, {204, 171, 515, 26}, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const vcl::Placement p = vcl::PlaceAtDpi(r.declared, r.parentWidth96, r.dpi);
        EXPECT_EQ(p.bounds, r.want);
        EXPECT_EQ(p.rightMargin, r.wantMargin);
    }
}

TEST(Layout, SplitterSizeSnapsAndStops) {
    struct Row {
        const char* name;
        int proposed, maxSize, want;
    } rows[] = {
        {"inside the limits", 100, 292, 100},
        {"just above the minimum", 31, 292, 31},
        {"at the minimum snaps shut", 30, 292, 0},
        {"below the minimum snaps shut", 12, 292, 0},
        {"zero", 0, 292, 0},
        {"past the log's minimum stops there", 400, 292, 292},
        {"no room at all", 100, 20, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(vcl::SplitterSize(r.proposed, r.maxSize, 30), r.want);
    }
}

}  // namespace
