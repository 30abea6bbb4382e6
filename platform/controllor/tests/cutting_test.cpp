// The whole tool against the stock: magazine records as the tool editor stores them, turned into
// cutting edges, holders and bars, swept over a lathe stock sampled every 0.01 mm.
#include <gtest/gtest.h>

#include <cmath>

#include "nc/stock.h"
#include "tables.h"

using namespace con;

namespace {

// A magazine tool with the editor's fields: type, insert angle, insert width (an insert's size,
// a blade's width), insert length (a blade's reach), nose radius, diameter, length, width.
ToolRecord Tool(int type, double angle, double insertWidth, double insertLength, double nose, double diameter = 0,
                double length = 80, double width = 20) {
  ToolRecord r{};
  r.type = static_cast<uint8_t>(type);
  r.insertAngle = angle;
  r.insertWidth = insertWidth;
  r.insertLength = insertLength;
  r.noseRadius = nose;
  r.diameter = diameter;
  r.length = length;
  r.width = width;
  r.toolNumber = 1;
  return r;
}

nc::ToolInfo Info(const ToolRecord& r) {
  nc::ToolInfo t;
  ToolCuttingShape(r, false, t);
  return t;
}

bool Bare(const nc::LatheStock& s, double z) {
  size_t i = static_cast<size_t>(std::lround(-z / s.step()));
  return s.outer()[i] <= s.inner()[i] + 1e-3;
}

}  // namespace

TEST(WholeTool, AGroovingBladeLeavesAGrooveAsWideAsItself) {
  // 3 mm blade with 0.2 mm corners, 12 mm reach: plunged 2 mm at Z-10 (its left corner)
  nc::LatheStock s(50, 60, 0, 0, 0.01);
  nc::ToolInfo t = Info(Tool(CON_TOOL_GROOVING, 0, 3, 12, 0.2));
  EXPECT_EQ(1, s.sweep({27, 0, -10}, {23, 0, -10}, false, t));
  EXPECT_EQ(nc::Contact::None, s.lastContact());
  for (double z : {-9.5, -8.5, -7.5}) EXPECT_NEAR(23, s.outerAt(z), 1e-6) << z;
  // as wide as the blade: material just beyond either side, corners rounded by the nose
  EXPECT_NEAR(25, s.outerAt(-10.02), 1e-6);
  EXPECT_NEAR(25, s.outerAt(-6.98), 1e-6);
  EXPECT_LT(s.outerAt(-9.99), 24);
  EXPECT_LT(s.outerAt(-7.01), 24);
  EXPECT_GT(s.outerAt(-9.99), 23.05);
  // a parting blade through a tube leaves nothing where it passed
  nc::LatheStock tube(50, 60, 20, 0, 0.01);
  nc::ToolInfo p = Info(Tool(CON_TOOL_PARTING, 0, 4, 20, 0));
  EXPECT_EQ(1, tube.sweep({27, 0, -30}, {9, 0, -30}, false, p));
  for (double z : {-29.9, -28.0, -26.1}) EXPECT_TRUE(Bare(tube, z)) << z;
  EXPECT_FALSE(Bare(tube, -30.1));
  EXPECT_FALSE(Bare(tube, -25.9));
}

TEST(WholeTool, ADrillLeavesABoreOfItsDiameterAndItsPoint) {
  nc::LatheStock s(50, 60, 0, 0, 0.01);
  nc::ToolInfo t = Info(Tool(CON_TOOL_DRILL, 118, 0, 0, 0, 10, 120, 0));
  // pecks of 2 mm to Z-30
  for (double z = 2; z > -30; z -= 2) ASSERT_EQ(1, s.sweep({0, 0, z}, {0, 0, std::max(z - 2, -30.0)}, false, t));
  for (double z : {-1.0, -15.0, -26.0}) EXPECT_NEAR(5, s.inner()[size_t(-z / 0.01 + 0.5)], 1e-6) << z;
  // the 118 degree point: 1 mm behind the tip the hole is 2 tan(59) mm across
  EXPECT_NEAR(std::tan(59 * 3.14159265358979 / 180), s.inner()[size_t(29 / 0.01 + 0.5)], 0.02);
  EXPECT_NEAR(0, s.inner()[size_t(30.05 / 0.01 + 0.5)], 1e-6);
  EXPECT_NEAR(25, s.outerAt(-15), 1e-6);
}

TEST(WholeTool, FacingWithA35DegreeInsertLeavesTheFaceFlat) {
  for (int type : {CON_TOOL_TURNING, CON_TOOL_FACING}) {
    SCOPED_TRACE(type);
    nc::LatheStock s(50, 60, 0, 0, 0.01);
    nc::ToolInfo t = Info(Tool(type, 35, 16, 16, 0.4));
    // one facing pass 0.5 mm deep from above the bar to past the axis
    EXPECT_EQ(1, s.sweep({27, 0, -0.5}, {-1, 0, -0.5}, false, t));
    for (double z = 0; z > -0.49; z -= 0.01) EXPECT_TRUE(Bare(s, z)) << z;
    EXPECT_NEAR(25, s.outerAt(-0.52), 1e-6);
    // a point tool facing the same pass only takes the row it runs along
    nc::LatheStock old(50, 60, 0, 0, 0.01);
    old.sweep({27, 0, -0.5}, {-1, 0, -0.5}, false, nc::ToolInfo{});
    EXPECT_FALSE(Bare(old, -0.25));
  }
}

TEST(WholeTool, TurningWithInsertsKeepsTheDiameterAndTheTrailingEdgeClear) {
  // 35 and 80 degree inserts turning a 2 mm cut towards the chuck: the diameter is the tip's;
  // the trailing edge, 52 or 7 degrees from the axis, leaves no step behind
  for (double angle : {35.0, 80.0}) {
    SCOPED_TRACE(angle);
    nc::LatheStock s(50, 60, 0, 0, 0.01);
    nc::ToolInfo t = Info(Tool(CON_TOOL_TURNING, angle, 12, 12, 0.4));
    EXPECT_EQ(1, s.sweep({23, 0, 2}, {23, 0, -20}, false, t));
    for (double z : {-1.0, -10.0, -19.0}) EXPECT_NEAR(23, s.outerAt(z), 1e-6) << z;
    EXPECT_NEAR(25, s.outerAt(-20.6), 1e-6) << "the leading edge stands square to the feed";
    // moved in pieces or at once: the same stock
    nc::LatheStock p(50, 60, 0, 0, 0.01);
    for (int k = 0; k < 11; ++k) p.sweep({23, 0, 2.0 - 2 * k}, {23, 0, -2.0 * k}, false, t);
    for (size_t i = 0; i < s.count(); ++i) ASSERT_NEAR(s.outer()[i], p.outer()[i], 1e-3) << i;  // cuts thinner than 1 um are skipped
  }
}

TEST(WholeTool, TheBoringBarTouchingTheBoreRaisesTheCollision) {
  // 16 mm bar with an 11 mm insert, 150 long
  nc::ToolInfo t = Info(Tool(CON_TOOL_BORING, 55, 11, 11, 0.4, 16, 150, 16));
  // a 12 mm bore is smaller than the bar: it stops as the bar's end reaches the face
  nc::LatheStock small(60, 40, 12, 0, 0.01);
  double f = small.sweep({5, 0, 5}, {5, 0, -20}, false, t);
  ASSERT_LT(f, 1);
  EXPECT_EQ(nc::Contact::Bar, small.lastContact());
  EXPECT_NEAR(-0.9, 5 - 25 * f, 0.05) << "the bar's end (0.9 mm behind the point) at the face";
  EXPECT_STREQ("BORING BAR HIT WORKPIECE", nc::contactText(small.lastContact()));
  // in a 40 mm bore the bar fits and the insert cuts
  nc::LatheStock big(60, 40, 40, 0, 0.01);
  EXPECT_EQ(1, big.sweep({21, 0, 5}, {21, 0, -20}, false, t));
  EXPECT_EQ(nc::Contact::None, big.lastContact());
  EXPECT_NEAR(21, big.inner()[1000], 1e-6);
}

TEST(WholeTool, TheJawsStopTheToolAndTheHolder) {
  // jaws from 26 to 66 mm on the chuck side of Z-41; a flange plate up to 55 mm behind Z-50
  struct Case {
    const char* what;
    ToolRecord tool;
    nc::Vec3 a, b;
    bool flange;
    nc::Contact contact;
    nc::Vec3 stop;
  } cases[] = {
      // above the bar towards the chuck: the insert reaches the jaws' face
      {"turning", Tool(CON_TOOL_TURNING, 80, 12, 12, 0.4), {30, 0, -30}, {30, 0, -60}, false, nc::Contact::ChuckTool, {30, 0, -41}},
      // down beside the jaws: the back-turning tool's insert clears them, its holder (4 mm above
      // the point, 20 wide towards the chuck) comes down onto them
      {"back turning", Tool(CON_TOOL_BACK_TURNING, 80, 4, 4, 0), {90, 0, -36.5}, {30, 0, -36.5}, false,
       nc::Contact::ChuckHolder, {62, 0, -36.5}},
      // over the jaws: nothing
      {"over", Tool(CON_TOOL_TURNING, 80, 12, 12, 0.4), {70, 0, -30}, {70, 0, -60}, false, nc::Contact::None, {70, 0, -60}},
      // a drill through the part into the plate
      {"drill", Tool(CON_TOOL_DRILL, 118, 0, 0, 0, 10, 120, 0), {0, 0, -30}, {0, 0, -60}, true, nc::Contact::ChuckTool, {0, 0, -50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nc::LatheStock s(50, 40, 0, 0, 0.01);
    if (c.flange) s.setChuck(-50, 0, 55);
    else s.setChuck(-41, 26, 66);
    nc::ToolInfo t = Info(c.tool);
    double f = s.sweep(c.a, c.b, false, t);
    EXPECT_EQ(c.contact, s.lastContact());
    EXPECT_EQ(c.contact == nc::Contact::None, f == 1);
    nc::Vec3 stop = c.a + (c.b - c.a) * f;
    EXPECT_NEAR(c.stop.z, stop.z, 0.01);
    EXPECT_NEAR(c.stop.x, stop.x, 0.01);
  }
}

// A tool that finds itself in the jaws (the part was set up under it) may leave, not go deeper.
TEST(WholeTool, AToolCaughtInTheJawsMayLeave) {
  nc::LatheStock s(50, 40, 0, 0, 0.01);
  s.setChuck(-41, 26, 66);
  nc::ToolInfo t = Info(Tool(CON_TOOL_TURNING, 80, 12, 12, 0.4));
  EXPECT_EQ(0, s.sweep({40, 0, -45}, {40, 0, -50}, false, t));
  EXPECT_EQ(nc::Contact::ChuckTool, s.lastContact());
  EXPECT_EQ(1, s.sweep({40, 0, -45}, {40, 0, -30}, false, t));
  EXPECT_EQ(nc::Contact::None, s.lastContact());
  EXPECT_EQ(1, s.sweep({40, 0, -45}, {80, 0, -45}, true, t));
}

// Positions no lathe has (an offset gone wild) cut nothing and stop nothing.
TEST(WholeTool, NonsensePositionsAreIgnored) {
  nc::LatheStock s(50, 40, 0, 0, 0.01);
  s.setChuck(-41, 26, 66);
  nc::ToolInfo t = Info(Tool(CON_TOOL_GROOVING, 0, 3, 12, 0.2));
  unsigned v = s.version();
  for (double bad : {std::nan(""), HUGE_VAL, -1e300})
    for (bool rapid : {false, true}) {
      EXPECT_EQ(1, s.sweep({bad, 0, -10}, {20, 0, -10}, rapid, t));
      EXPECT_EQ(1, s.sweep({20, 0, -10}, {20, 0, bad}, rapid, nc::ToolInfo{}));
    }
  EXPECT_EQ(v, s.version());
}
