// Every group of user-interface calls given ids that name nothing (or an
// object of another kind), coordinates at the ends of the integer range,
// numbers that are not numbers and hostile texts: each call answers 0 or does
// nothing, the run ends "Ok." and the windows live on. Run under ASan+UBSan.

#include "ScriptUiFixture.h"

namespace scriptuitest {
namespace {

// One hostile statement and the group it is tested under.
struct HostileCall
{
    // The group is only used to build the test's name.
    const char* group;
    const char* call; // a statement; "r := ..." when the call has an answer
    bool answersZero; // r must be 0 afterwards
};

// In every statement: big and small are the ends of the integer range, img is
// an image, mnu a menu, btn a button, nan a float that is not a number, txt a
// String of 254 markup characters.
const HostileCall kCalls[] = {
    {"messages", "r := InfoWindow(txt, txt); KillWindow(r); r := 0", true},
    {"messages", "KillWindow(big); KillWindow(small); KillWindow(img); KillWindow(0)", false},
    {"messages", "UpdateWindowText(1, txt); UpdateWindowText(big, txt); UpdateWindowText(mnu, \"x\")", false},
    {"messages", "Dialog.SetParameters(txt); Dialog.SetParameters(\"\")", false},
    {"windows", "r := Window.CreateWindow(big, 0, 0, 10, 10, \"t\", \"\")", true},
    {"windows", "r := Window.CreateWindow(img, 0, 0, 10, 10, \"t\", \"\")", true},
    {"windows", "r := Window.CreateWindow(1, 0, 0, big, big, txt, txt)", true},
    {"windows", "r := CreateWindow(small, small, 99999, 99999, txt, txt)", true},
    {"windows", "r := SetCurrentWindow(img)", true},
    {"windows", "r := SetCurrentWindow(big)", true},
    {"windows", "r := SetCurrentWindow(btn)", true},
    {"windows", "Window.GetWindowSize(big, r, r); Window.GetWindowSize(img, r, r)", true},
    {"windows", "r := Window.GetWidth(small) + Window.GetHeight(big) + Window.GetWidth(mnu)", true},
    {"windows", "r := Window.GetPosX(big) + Window.GetPosY(img) + Window.GetPosX(btn)", true},
    {"windows", "r := Window.SetPos(big, 1, 1) + Window.AdjustPos(img, big, big)", true},
    {"windows", "r := Window.Show(big) + Window.Hide(small) + Window.Close(img) + Window.Close(mnu)", true},
    {"windows", "Window.SetFocus(big); Window.SetFocus(img)", false},
    {"windows", "r := Window.AdjustPos(1, big, big); r := Window.AdjustPos(1, small, small); r := 0", true},
    {"windows", "Window.Write(big, txt); Window.Writeln(img, txt); Window.Write(btn, \"x\")", false},
    {"windows", "Window.Write(1, txt); Writeln(txt); Write(\"{\"); r := 0", true},
    {"drawing", "Window.Line(big, 0, 0, 1, 1, 255); Window.Line(img, 0, 0, 1, 1, 255)", false},
    {"drawing", "Line(small, small, big, big, big); Line(big, 0, small, 0, 1, 2, 3)", false},
    {"drawing", "Rectangle(small, small, big, big, small); Window.Rectangle(mnu, 0, 0, 5, 5, 1)", false},
    {"drawing", "Plot(big, small, big, small, 0); Plot(small, small, 1, 1, 1)", false},
    {"drawing",
     "SetThickness(big); Line(0, 0, 50, 50, 255); SetThickness(small); Window.SetThickness(big, 3)", false},
    {"drawing", "Window.Cls(big); Window.Cls(img, 255); Window.Cls(small, 1, 2); Cls(big, small); Cls(small)",
     false},
    {"drawing", "GradientFill(big, small, big); GradientFill(1, 2, small)", false},
    {"drawing", "Window.SetbgColor(big, 1); Window.SetfgColor(img, 2); SetbgColor(small); SetfgColor(big)",
     false},
    {"drawing", "Draw.SetBgColor(big, small, big); Draw.SetBgColor(small)", false},
    {"drawing", "ViewPort.SetSize(nan, nan, nan, nan); ViewPort.Plot(nan, nan, 1, 1, 1)", false},
    {"drawing",
     "ViewPort.SetSize(Real(0), Real(0), Real(big), Real(1)); ViewPort.Plot(Real(small), Real(big), 1, 1, 1)",
     false},
    {"drawing",
     "ViewPort.SetSize(Real(1), Real(1), Real(1), Real(1)); ViewPort.Plot(Real(1), Real(1), 1, 1, 1)", false},
    {"drawing", "gt(small, small, big, big); gt(0, 0, 20, 20)", false},
    {"text",
     "r := SetFont(txt) + Window.SetFont(big, \"Arial,10\") + Window.SetFont(img, \"Arial,10\"); r := 0",
     true},
    {"text", "r := SetFont(\"Arial,2147483647\"); r := SetFont(\",,,name=\"); r := SetFont(\"\"); r := 0",
     true},
    {"text", "r := Window.SetFont(small, txt)", true},
    {"text",
     "SetShadowStyle(big, big, big, big); WriteShadow(small, big, txt); Window.WriteShadow(big, 0, 0, txt)",
     false},
    {"text", "SetShadowStyle(small, small, small, small); WriteShadow(10, 10, txt)", false},
    {"text", "GotoXY(big, small); Write(txt); Window.GotoXY(big, 1, 1); Window.GotoXY(img, 1, 1)", false},
    {"text", "SetBgMode(big); Window.SetBgMode(big, 2); Window.SetBgMode(img, 2)", false},
    {"text", "Cls(); GotoXY(0, 0); Write(\"{bold}{italic}{fg=nothing}{bg=}{/}{/}{/}{/}{/}{\"); r := 0", true},
    {"mouse", "r := Window.GetMousePos(big, r, r) + Window.GetMousePos(img, r, r)", true},
    {"mouse", "r := Window.ResetMouse(big) + Window.MouseClicked(small) + Window.MouseMoved(mnu)", true},
    {"mouse", "r := Window.MouseClicked(img) + Window.MouseMoved(btn)", true},
    {"controls", "r := Window.CreateScrollBar(big, 0, 0, 10, 10, \"horz\")", true},
    {"controls", "r := CreateScrollBar(0, 0, 10, 10, txt)", true},
    {"controls", "r := ScrollBar.GetPos(big) + ScrollBar.GetPos(btn) + ScrollBar.GetPos(img)", true},
    {"controls",
     "ScrollBar.SetRange(big, big, small); ScrollBar.SetPos(btn, 5); ScrollBar.Close(img); r := 0", true},
    {"controls",
     "r := Window.CreateButton(big, 0, 0, 10, 10, txt) + Window.CreateButton(img, 0, 0, 1, 1, \"\")", true},
    {"controls", "r := CreateButton(small, small, big, big, txt, txt); Button.Close(r); r := 0", true},
    {"controls", "Button.Close(big); Button.Close(1); Button.Show(img); Button.SetFgColor(1, 2); r := 0",
     true},
    {"controls",
     "Button.SetBgColor(mnu, 3); r := Button.GetWidth(big) + Button.GetHeight(img) + Button.GetWidth(1)",
     true},
    {"controls",
     "r := Menu.Activate(big) + Menu.AddItem(img, txt) + Menu.AddItem(btn, \"x\") + Menu.Activate(1)", true},
    {"controls", "r := Menu.AddItem(mnu, txt); ct(); ct2(); mt(); r := 0", true},
    {"buffering", "r := Window.AutoBuffer(big) + Window.DontBuffer(img) + Window.AlwaysBuffer(mnu)", true},
    {"buffering", "r := Window.Update(big) + Window.DontUpdate(img) + Window.AutoUpdate(small)", true},
    {"bitmaps", "r := CreateBitmap(big, big) + CreateBitmap(0, 5) + CreateBitmap(small, 3)", true},
    {"bitmaps", "r := Bitmap.Put(big, 1, 0, 0) + Bitmap.Put(img, big, 0, 0) + Bitmap.Put(1, img, 0, 0)",
     true},
    {"bitmaps", "r := Bitmap.Write(big, txt) + Bitmap.Writeln(1, txt)", true},
    {"bitmaps", "r := Bitmap.Write(img, txt); Bitmap.Writeln(img, txt); r := 0", true},
    {"bitmaps", "Bitmap.Cls(big); Bitmap.Cls(1, 2); Bitmap.Cls(mnu, 1, 2); Bitmap.Cls(img, big, small)",
     false},
    {"bitmaps", "Bitmap.WriteShadow(big, 0, 0, txt); Bitmap.WriteShadow(1, 0, 0, txt)", false},
    {"bitmaps", "r := Bitmap.SetFont(big, txt) + Bitmap.SetFont(1, \"Arial,10\")", true},
    {"bitmaps", "r := PutBitmap(big, 0, 0) + PutBitmap(1, 0, 0) + PutBitmap(img, big, small); r := 0", true},
    {"bitmaps", "r := PutBitmapf(\"/dev/zero\", 0, 0) + PutBitmapf(\"/\", 0, 0) + PutBitmapf(\"\", 0, 0)",
     true},
    {"bitmaps", "r := PutBitmapf(txt, 0, 0) + Window.PutBitmapf(big, \"/dev/zero\", 0, 0)", true},
    {"bitmaps",
     "r := Window.PutBitmap(big, img, 0, 0) + Window.PutBitmap(1, big, 0, 0) + Window.PutBitmap(img, img, 0, "
     "0)",
     true},
    {"bitmaps",
     "r := LoadBitmap(\"/dev/zero\") + LoadBitmap(\"/proc/self/mem\") + LoadBitmap(\"/\") + LoadBitmap(txt)",
     true},
    {"bitmaps", "r := LoadBitmap(\"\") + LoadBitmap(\"/nonexistent/x.bmp\")", true},
    {"bitmaps", "r := Bitmap.GetWidth(big) + Bitmap.GetHeight(1) + Bitmap.GetWidth(mnu)", true},
    {"bitmaps", "r := Bitmap.StretchPut(big, 1, 0, 0, 5, 5) + Bitmap.StretchPut(img, big, 0, 0, 5, 5)", true},
    {"bitmaps", "r := Bitmap.StretchPut(img, 1, small, small, big, big); r := 0", true},
    {"bitmaps", "r := SaveArea(small, small, big, big) + SaveArea(0, 0, 0, 5) + SaveArea(0, 0, small, 5)",
     true},
    {"bitmaps", "r := Window.SaveArea(big, 0, 0, 5, 5) + Window.SaveArea(img, 0, 0, 2, 2)", true},
    {"bitmaps", "r := RestoreArea(big) + RestoreArea(img) + RestoreArea(1) + Window.RestoreArea(big, img)",
     true},
    {"bitmaps", "r := Window.RestoreArea(1, mnu) + Window.RestoreArea(img, img)", true},
};

// `GetParam` gives each instance of the fixture one entry of `kCalls`.
class HostileCallTest : public ScriptUiFixture, public ::testing::WithParamInterface<HostileCall>
{};

TEST_P(HostileCallTest, AnswersZeroAndLeavesTheWindowsWorking)
{
    const HostileCall& call = GetParam();
    // `small` is computed as -big - 1 because 2147483648 does not fit in an Integer. `nan` comes
    // from `Sqrt` of -1. `img`, `mnu` and `btn` are live objects of other kinds, so an id can name
    // the wrong kind. `txt` is 200 '{' followed by nested markup. `r` is set to 0 just before the
    // call, so a nonzero `r` can only come from the call.
    std::string script =
        "big := 2147483647; small := -big - 1; nan := Sqrt(Real(-1));\n"
        "img := CreateBitmap(4, 4); mnu := CreateMenu(); btn := CreateButton(300, 200, 20, 20, \"b\");\n"
        "txt := \"" +
        std::string(100, '{') +
        "\"; txt := txt + txt + "
        "\"{bold}{italic}{fg=red}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}\";\n"
        "r := 0;\n" +
        call.call + ";\n";
    // `FatalError` carries the value of `r` into the messages, and the status is then no longer
    // "Ok.".
    if (call.answersZero)
        script += "if r <> 0 then FatalError(\"answered \" + r);\n";
    const std::string status =
        RunStatements(script, "var big, small, img, mnu, btn, r : Integer; nan : Float; txt : String;");
    EXPECT_EQ(status, "Ok.") << call.call << "\n" << messages;
    // The first window still draws and answers.
    EXPECT_EQ(toolkit::DrawRectangle(Manager(), m_iFirstId, 0, 0, 4, 4, 0x123456, -1), 1) << call.call;
    // The pixel (1, 1) lies inside the 0 .. 4 rectangle just drawn.
    EXPECT_EQ(At(1, 1), 0x123456u) << call.call;
}

// Each entry of `kCalls` becomes one test.
INSTANTIATE_TEST_SUITE_P(EveryGroup, HostileCallTest, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<HostileCall>& info) {
                             // Groups repeat, so the entry's index is added to keep each name
                             // unique, as in "windows_4".
                             return std::string(info.param.group) + "_" + std::to_string(info.index);
                         });

} // namespace
} // namespace scriptuitest
