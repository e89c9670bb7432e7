#include <gtest/gtest.h>

#include "page/window_script.h"

namespace dravna {
namespace {

// A 100×80 window with a 6-pixel edge: corners win over sides, the last
// pixel row and column still count, the inside is no edge.
TEST(WindowEdge, PointsNearTheBorderNameTheirEdgeOrCorner) {
    struct Case {
        double x, y;
        WindowEdge edge;
    };
    const Case cases[] = {
        {50, 40, WindowEdge::None},     {0, 0, WindowEdge::NorthWest},  {99, 0, WindowEdge::NorthEast},
        {0, 79, WindowEdge::SouthWest}, {99, 79, WindowEdge::SouthEast}, {50, 5.9, WindowEdge::North},
        {50, 6, WindowEdge::None},      {50, 74, WindowEdge::South},     {5, 40, WindowEdge::West},
        {94, 40, WindowEdge::East},     {93.9, 40, WindowEdge::None},
    };
    for (const auto& c : cases) EXPECT_EQ(edgeAt(c.x, c.y, 100, 80, 6), c.edge) << c.x << "," << c.y;
}

TEST(WindowEdge, ThePagesEdgeNamesAndNothingElse) {
    EXPECT_EQ(edgeNamed("n"), WindowEdge::North);
    EXPECT_EQ(edgeNamed("se"), WindowEdge::SouthEast);
    EXPECT_EQ(edgeNamed("w"), WindowEdge::West);
    EXPECT_EQ(edgeNamed(""), WindowEdge::None);
    EXPECT_EQ(edgeNamed("N"), WindowEdge::None);
    EXPECT_EQ(edgeNamed("nn"), WindowEdge::None);
}

}  // namespace
}  // namespace dravna
