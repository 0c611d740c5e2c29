// Controls: masked box, text box properties, lists, options, containers,
// geometry and lookups.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QListWidget>

#include "fixtures.h"

namespace tv::forms {
namespace {

using Log = std::vector<std::string>;

// One design with a control of nearly every kind, used by the fixture below and by the test of
// indexed handlers. Positions and sizes are in twips. Tests rely on details of it: Option1 starts
// checked, Option3 lies outside Frame1, TXTNAME takes five typed characters, and the three Label4
// controls share a name and differ by index.
FormSpec controlDesign() {
  FormSpec s;
  s.caption = "CONTROLS";
  s.controls = {
      maskBox("TXTRDT", "##/##/####", 120, 120, 1575, 405),
      textBox("TXTNAME", 120, 600, 3000, 375).maxLen(5),
      textBox("TXTNOTE", 120, 1080, 3000, 975).multi(),
      textBox("TXTPASS", 120, 2160, 1500, 375).password(),
      frame("Frame1", "Report Type", 3500, 120, 3000, 1500),
      option("Option1", "On Printed Paper", 120, 240, 2500, 300).in("Frame1").checked(),
      option("Option2", "On Plain Paper", 120, 600, 2500, 300).in("Frame1"),
      textBox("TXTINFRAME", 120, 960, 1500, 375).in("Frame1"),
      option("Option3", "Other", 3500, 1800, 1500, 300),
      checkBox("Check1", "DOCTOR DETAILS", 3500, 2200, 2500, 300),
      listBox("DLIST", 120, 2700, 3000, 1500).sort(),
      listBox("RLIST", 3500, 2700, 3000, 1500).checks(),
      listBox("List1", 6600, 2700, 2000, 1500),
      comboBox("CmbFind", 6600, 120, 2000, 375),
      label("Label4", "CODE", 120, 4400, 1000, 285).idx(0),
      label("Label4", "NAME", 1200, 4400, 1000, 285).idx(1),
      label("Label4", "RATE", 2300, 4400, 1000, 285).idx(2).align(Align::Right),
      button("CMDBILL", "", 6600, 4400, 900, 900),
      imageBox("IMG1", 7600, 4400, 900, 900),
  };
  return s;
}

// Each test gets the design as a newly shown form. The session is a member, so it exists before
// SetUp registers and shows the form, and it outlasts the test body. The form is created by the
// registered factory, and `f` is a plain pointer that the fixture does not delete.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    FormRegistry::instance().add("FRMCTL", [] { return new Form(controlDesign()); });
    f = forms::show("FRMCTL");
  }
  test::Session session;
  Form* f = nullptr;
};

// A text set in a masked box leaves the caret at its start, as the edit
// control does: a date typed over a date shown replaces it, whether the box
// then gets the focus by code (an Enter route) or by Tab.
TEST_F(Controls, ADateTypedOverADateShownReplacesIt) {
  auto& d = f->msk("TXTRDT");
  d.setText("16/12/2026");
  // The focus is moved away first, so that the next step really enters the box again and the caret
  // is where setText left it.
  test::focus(f->txt("TXTNAME"));
  d.SetFocus();
  // Just the eight digits are typed; the mask supplies the slashes, so 10012026 reads as
  // 10/01/2026.
  test::type("10012026");
  EXPECT_EQ(d.Text(), "10/01/2026");
  d.setText("16/12/2026");
  test::focus(f->txt("TXTNAME"));
  test::backtab();
  ASSERT_EQ(test::focusedName(), "TXTRDT");
  test::type("11012026");
  EXPECT_EQ(d.Text(), "11/01/2026");
}

TEST_F(Controls, MaskedBoxReadsTheTextAsShown) {
  auto& d = f->msk("TXTRDT");
  // Text includes the mask's slashes, with a blank for each open position. ClipText leaves the
  // slashes out, so an empty box gives "" there and 16/12/2026 gives 16122026.
  EXPECT_EQ(d.Text(), "  /  /    ");
  d.setText("16/12/2026");
  EXPECT_EQ(d.Text(), "16/12/2026");
  d.setText("");
  EXPECT_EQ(d.Text(), "  /  /    ") << "empty text blanks every position";
  d.setText("16/12/2026");
  d.setText("  /  /    ");
  EXPECT_EQ(d.Text(), "  /  /    ") << "the empty mask form can be set";
  EXPECT_EQ(d.ClipText(), "");

  int changes = 0;
  d.on().Change = [&] { ++changes; };
  test::focus(d);
  d.setSelStart(0);
  // The refused letter uses up no position: the eight digits around it still fill the mask from
  // the start.
  test::type("1a6122026");  // a letter is not taken by a digit position
  EXPECT_EQ(d.Text(), "16/12/2026");
  EXPECT_EQ(d.ClipText(), "16122026");
  EXPECT_GT(changes, 0);

  d.setText("");
  d.setSelStart(0);
  test::type("3102");  // partial entry: no validation, blanks stay
  EXPECT_EQ(d.Text(), "31/02/    ");
}

TEST_F(Controls, TextBoxProperties) {
  auto& name = f->txt("TXTNAME");
  // MaxLength limits the keyboard, not the code: sixteen characters set here stay, while of the
  // seven typed below the first five are kept.
  name.setText("LONGER THAN FIVE");
  EXPECT_EQ(name.Text(), "LONGER THAN FIVE") << "text set by code is kept whole";
  name.setText("");
  test::typeInto(name, "ABCDEFG");
  EXPECT_EQ(name.Text(), "ABCDE") << "MaxLength limits typing";

  // In "ABCDE", start 1 and length 2 select "BC". Typing x over it gives "AxDE" and leaves the
  // caret behind the new letter, at 2.
  name.setSelStart(1);
  name.setSelLength(2);
  EXPECT_EQ(name.SelStart(), 1);
  EXPECT_EQ(name.SelLength(), 2);
  EXPECT_EQ(name.SelText(), "BC");
  test::type("x");  // typing replaces the selection
  EXPECT_EQ(name.Text(), "AxDE");
  EXPECT_EQ(name.SelStart(), 2);
  EXPECT_EQ(name.SelLength(), 0);

  name.setLocked(true);
  test::type("zz");
  EXPECT_EQ(name.Text(), "AxDE") << "a locked box takes no typing";

  int changes = 0;
  name.on().Change = [&] { ++changes; };
  // The box is still locked here. The lock stops typing, while setText goes on working and raises
  // Change if the text differs.
  name.setText("AxDE");
  EXPECT_EQ(changes, 0) << "the same text is no change";
  name.setText("new");
  EXPECT_EQ(changes, 1) << "code changes raise Change too";

  auto& note = f->txt("TXTNOTE");
  // Line ends read back as the carriage return and line feed that were set, so stored notes keep
  // their form.
  note.setText("line one\r\nline two");
  EXPECT_EQ(note.Text(), "line one\r\nline two");
  EXPECT_TRUE(note.MultiLine());

  auto& pass = f->txt("TXTPASS");
  test::typeInto(pass, "secret");
  EXPECT_EQ(pass.Text(), "secret");
  // The cast relies on a single-line text box being drawn by a QLineEdit.
  EXPECT_EQ(static_cast<QLineEdit*>(pass.widget())->echoMode(), QLineEdit::Password);
}

// A box holds a text far past Qt's own 32767 characters whole, set by code,
// pasted or typed on to; so does a combo box's text line.
TEST_F(Controls, LongTextsAreNotCut) {
  const std::string name(40000, 'N');
  auto& note = f->txt("TXTINFRAME");
  note.setText(name);
  EXPECT_EQ(note.Text().size(), 40000u);
  // The caret is put at the end before the box gets the focus. The typed X must land there, which
  // shows that taking the focus does not move the caret.
  note.setSelStart(40000);
  test::focus(note);
  test::type("X");
  EXPECT_EQ(note.Text().size(), 40001u);
  EXPECT_EQ(note.Text().back(), 'X');
  note.setText("");
  // With nothing selected in the empty box, replacing the selection inserts the whole text at the
  // caret.
  note.setSelText(name);
  EXPECT_EQ(note.Text().size(), 40000u) << "a paste";
  auto& combo = f->cbo("CmbFind");
  combo.setText(name);
  EXPECT_EQ(combo.Text().size(), 40000u);
}

TEST_F(Controls, SortedListBox) {
  auto& l = f->lst("DLIST");
  for (const char* d : {"ramesh", "Anil", "zubin", " SELF", "anand"}) l.AddItem(d);
  std::vector<std::string> items;
  for (int i = 0; i < l.ListCount(); ++i) items.push_back(l.List(i));
  // The order ignores case, so "anand" comes before "Anil", and a leading blank sorts before the
  // letters.
  EXPECT_EQ(items, (std::vector<std::string>{" SELF", "anand", "Anil", "ramesh", "zubin"}));
  l.AddItem("bina");
  // NewIndex is the place the sort gave the item, not the end of the list: "bina" goes in behind "
  // SELF", "anand" and "Anil", at 3.
  EXPECT_EQ(l.NewIndex(), 3);
  EXPECT_EQ(l.ListIndex(), -1);
}

// Many items added in one call end as they would one at a time: plain,
// sorted and check lists, and a combo box keeping its typed text.
TEST_F(Controls, ItemsAddedInOneCallAsOneAtATime) {
  // "Anil" is in both groups on purpose: a duplicate is kept as a second item, whichever way it is
  // added.
  const std::vector<std::string> first{"ramesh", "Anil"}, more{"zubin", " SELF", "anand", "Anil"};
  auto contents = [](auto& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.ListCount(); ++i) v.push_back(l.List(i));
    return v;
  };
  for (const char* name : {"List1", "DLIST", "RLIST"}) {
    SCOPED_TRACE(name);
    auto& l = f->lst(name);
    int clicks = 0;
    l.on().Click = [&] { ++clicks; };
    for (const auto& i : first) l.AddItem(i);
    for (const auto& i : more) l.AddItem(i);
    // The list filled item by item is the reference. It is then cleared and filled again through
    // AddItems, and contents and NewIndex must agree.
    const std::vector<std::string> oneByOne = contents(l);
    const int newIndex = l.NewIndex();
    l.Clear();
    for (const auto& i : first) l.AddItem(i);
    l.AddItems(more);
    // An empty batch changes nothing, NewIndex included.
    l.AddItems({});
    EXPECT_EQ(contents(l), oneByOne);
    EXPECT_EQ(l.NewIndex(), newIndex);
    EXPECT_EQ(l.ItemData(l.ListCount() - 1), 0);
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
  }
  auto& c = f->cbo("CmbFind");
  int clicks = 0;
  c.on().Click = [&] { ++clicks; };
  // The text is typed ahead of the items; adding them must neither replace it nor choose an item.
  c.setText("DR.");
  c.AddItems(more);
  EXPECT_EQ(contents(c), more);
  EXPECT_EQ(c.Text(), "DR.");
  EXPECT_EQ(clicks, 0);
}

TEST_F(Controls, ListIndexClickAndRemoval) {
  auto& l = f->lst("List1");
  int clicks = 0;
  l.on().Click = [&] { ++clicks; };
  for (const char* s : {"Yrs.", "Mths.", "Days"}) l.AddItem(s);
  // The number is tied to the item "Days", not to position 2. After the removal below it is found
  // at 1.
  l.setItemData(2, 42);
  EXPECT_EQ(clicks, 0) << "adding items is no click";

  l.setListIndex(1);
  EXPECT_EQ(clicks, 1) << "a current item set by code raises Click";
  EXPECT_EQ(l.Text(), "Mths.");
  EXPECT_TRUE(l.Selected(1));
  // Setting the index it already has raises Click again, so a handler can be run anew from code.
  l.setListIndex(1);
  EXPECT_EQ(clicks, 2);

  // With three items the positions are 0 to 2. An index outside throws before anything changes,
  // and the current item stays at 1.
  for (int bad : {-2, 3}) {
    EXPECT_THROW(l.setListIndex(bad), InvalidValue) << bad;
    EXPECT_EQ(l.ListIndex(), 1);
  }
  EXPECT_THROW(l.RemoveItem(5), InvalidValue);

  l.RemoveItem(1);
  EXPECT_EQ(l.ListIndex(), -1) << "removing the current item leaves none";
  EXPECT_EQ(l.ListCount(), 2);
  EXPECT_EQ(l.ItemData(1), 42);
  // Reading past the end gives an empty string, unlike setting or removing there, which throws.
  EXPECT_EQ(l.List(9), "");

  test::clickItem(l, 0);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(test::focusedName(), "List1");
  l.Clear();
  EXPECT_EQ(l.ListCount(), 0);
  // Clearing the list raises no Click, although the current item goes with it.
  EXPECT_EQ(clicks, 3);
}

TEST_F(Controls, CheckListSelection) {
  auto& l = f->lst("RLIST");
  for (const char* s : {"CBC : x 1 7", "LFT : y 2 9", "KFT : z 3 4"}) l.AddItem(s);
  // In a check list the ticks are separate from the current item: several can be set, and
  // ListIndex follows just the item made current.
  l.setSelected(0, true);
  l.setSelected(2, true);
  EXPECT_EQ(l.SelCount(), 2);
  // Invert every item, making each current in turn.
  for (int i = 0; i < l.ListCount(); ++i) {
    l.setListIndex(i);
    // Items 0 and 2 were ticked, so inverting leaves 1 alone ticked. Making an item current first
    // must not change its tick, or the inversion would come out wrong.
    l.setSelected(i, !l.Selected(i));
  }
  EXPECT_FALSE(l.Selected(0));
  EXPECT_TRUE(l.Selected(1));
  EXPECT_FALSE(l.Selected(2));
  EXPECT_EQ(l.ListIndex(), 2);
}

TEST_F(Controls, OptionsExcludeEachOtherWithinTheirContainer) {
  auto& o1 = f->opt("Option1");
  auto& o2 = f->opt("Option2");
  auto& o3 = f->opt("Option3");
  Log clicks;
  o1.on().Click = [&] { clicks.push_back("o1"); };
  o2.on().Click = [&] { clicks.push_back("o2"); };
  // Option3 sits on the form itself, so choosing it leaves Option1 in the frame as it was.
  o3.setValue(true);
  EXPECT_TRUE(o1.Value()) << "Option3 is in another container";
  o2.setValue(true);
  EXPECT_FALSE(o1.Value());
  test::click(o1);
  EXPECT_TRUE(o1.Value());
  EXPECT_FALSE(o2.Value());
  // The option that is chosen raises Click, by code as well as by mouse; the one switched off by
  // it raises none. That is why the log has two entries for two changes.
  EXPECT_EQ(clicks, (Log{"o2", "o1"}));
  EXPECT_EQ(test::focusedName(), "Option1");

  auto& chk = f->chk("Check1");
  int checks = 0;
  chk.on().Click = [&] { ++checks; };
  chk.setValue(1);
  test::click(chk);
  EXPECT_EQ(chk.Value(), 0);
  // One Click comes from setting the value by code and one from the mouse, which takes the box
  // from 1 back to 0.
  EXPECT_EQ(checks, 2);
  EXPECT_THROW(chk.setValue(3), InvalidValue);
}

TEST_F(Controls, ControlsInAHiddenFrameCannotTakeTheFocus) {
  auto& inFrame = f->txt("TXTINFRAME");
  EXPECT_TRUE(inFrame.canFocus());
  f->fra("Frame1").setVisible(false);
  EXPECT_FALSE(inFrame.canFocus());
  EXPECT_TRUE(inFrame.Visible()) << "its own flag is unchanged";
  // SetFocus reports the refusal by returning false and does not throw.
  EXPECT_FALSE(inFrame.SetFocus());
  EXPECT_EQ(inFrame.widget()->parentWidget(), f->fra("Frame1").widget());
}

TEST_F(Controls, GeometryInTwipsAndLabelArrays) {
  auto& name = f->txt("TXTNAME");
  // Fifteen twips make one pixel: 120, 600, 3000 and 375 become 8, 40, 200 and 25.
  EXPECT_EQ(name.widget()->geometry(), QRect(8, 40, 200, 25));
  // The height is left out and stays at 375. The new width of 1515 twips gives 101 pixels.
  name.Move(1500, 3000, 1515);
  EXPECT_EQ(name.Left(), 1500);
  EXPECT_EQ(name.Width(), 1515);
  EXPECT_EQ(name.Height(), 375);
  EXPECT_EQ(name.widget()->geometry(), QRect(100, 200, 101, 25));

  auto labels = f->array("label4");  // names are case-blind
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(f->lbl("Label4", 2).Caption(), "RATE");
  EXPECT_EQ(f->lbl("LABEL4", 2).Alignment(), Align::Right);
  // The array holds the controls themselves, so a caption changed through the form shows in the
  // list fetched before.
  f->lbl("Label4", 1).setCaption("PATIENT");
  EXPECT_EQ(labels[1]->Text(), "PATIENT");

  // An unknown name, an array member without its index and a control of another kind end in the
  // same exception, so a caller never gets a wrong control.
  EXPECT_THROW(f->txt("NOPE"), NoSuchControl);
  EXPECT_THROW(f->lbl("Label4"), NoSuchControl) << "an array member needs its index";
  EXPECT_THROW(f->txt("Label4", 0), NoSuchControl) << "a label is not a text box";
}

TEST_F(Controls, IndexedHandlersGetTheIndex) {
  struct Screen : Form {
    Log seen;
    Screen() : Form(controlDesign()) {
      // One registration under the shared name covers the whole label array, and the handler
      // learns from its argument which member was clicked.
      onClick("Label4", &Screen::Label4_Click);
      onKeyPress("TXTNAME", [this](int& k) { seen.push_back("k" + std::to_string(k)); });
    }
    void Label4_Click(int index) { seen.push_back("label" + std::to_string(index)); }
  };
  registerForm<Screen>("FRMIDX");
  auto* s = forms::get<Screen>("FRMIDX");
  s->Show();
  test::click(s->lbl("Label4", 2));
  test::typeInto(s->txt("TXTNAME"), "z");
  // Index 2 is the label clicked, and 122 is the character code of "z".
  EXPECT_EQ(s->seen, (Log{"label2", "k122"}));
}

TEST_F(Controls, PicturesKeepTheOldOneWhenAFileCannotBeRead) {
  QTemporaryDir dir;
  const QString png = dir.filePath("logo.png");
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(png));
  auto& image = f->pic("IMG1");
  EXPECT_FALSE(image.HasPicture());
  EXPECT_TRUE(image.LoadPicture(png.toStdString()));
  // A failed load returns false and does not clear the control, so the picture loaded just before
  // is still there.
  EXPECT_FALSE(image.LoadPicture(dir.filePath("missing.png").toStdString()));
  EXPECT_TRUE(image.HasPicture());
  EXPECT_TRUE(image.Stretch());
  EXPECT_TRUE(f->cmd("CMDBILL").setPicture(png.toStdString()));
  EXPECT_FALSE(f->cmd("CMDBILL").setPicture("/nonexistent/bill.png"));
}

TEST_F(Controls, ComboBox) {
  auto& c = f->cbo("CmbFind");
  int clicks = 0, changes = 0;
  c.on().Click = [&] { ++clicks; };
  c.on().Change = [&] { ++changes; };
  c.AddItem("DR. RAO");
  c.AddItem("DR. SEN");
  EXPECT_EQ(c.ListCount(), 2);
  c.setListIndex(1);
  EXPECT_EQ(c.Text(), "DR. SEN");
  EXPECT_EQ(clicks, 1);
  test::typeInto(c, "X");
  // typeInto adds to the text already in the box. The text now differs from the chosen item, which
  // is what the choice below has to put right.
  EXPECT_EQ(c.Text(), "DR. SENX");
  EXPECT_GT(changes, 0);
  // Choosing again from the open list the item already current is a click too.
  auto* box = qobject_cast<QComboBox*>(c.widget());
  ASSERT_NE(box, nullptr);
  box->showPopup();
  test::flush();
  // The key goes to the open list, not to the box. Return takes the highlighted item, so the
  // item's own text comes back and Click is raised although the index is the same.
  QTest::keyClick(box->view(), Qt::Key_Return);
  test::flush();
  EXPECT_EQ(c.Text(), "DR. SEN");
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace tv::forms

namespace tv::forms {
namespace {

// An "&" before a letter marks the access key; any other "&" is shown as it
// stands, and every caption reads back as designed.
TEST(Captions, AnAmpersandBeforeALetterIsTheAccessKeyAnyOtherShowsAsItStands) {
  test::Session session;
  FormSpec s;
  s.controls = {button("Command1", "BILL & ITEM IN  EXCEL", 120, 120, 2400, 375),
                button("Command2", "&QUIT", 120, 600, 1200, 375),
                option("Option1", "PROFIT &    LOSS", 120, 1080, 2400, 300),
                checkBox("Check1", "AGE &", 120, 1500, 2400, 300),
                frame("Frame1", "REPORT & BILL", 3000, 120, 2000, 1000)};
  // The design is captured by copy, since the factory runs later, when the form is shown.
  FormRegistry::instance().add("FRMCAP", [s] { return new Form(s); });
  Form* f = forms::show("FRMCAP");
  struct Case {
    const char* name;
    const char* caption;
    QString shown;  // Qt's text: "&&" draws one "&"
  } cases[] = {{"Command1", "BILL & ITEM IN  EXCEL", "BILL && ITEM IN  EXCEL"},
               {"Command2", "&QUIT", "&QUIT"},
               {"Option1", "PROFIT &    LOSS", "PROFIT &&    LOSS"},
               {"Check1", "AGE &", "AGE &&"},
               {"Frame1", "REPORT & BILL", "REPORT && BILL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Control& ctl = f->ctl(c.name);
    QString shown;
    // Buttons, options and check boxes share one Qt base class with a text, while a frame is a
    // group box with a title, so the shown caption is read in two ways.
    if (auto* b = qobject_cast<QAbstractButton*>(ctl.widget())) shown = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(ctl.widget())) shown = g->title();
    EXPECT_EQ(shown, c.shown);
    std::string back;
    switch (ctl.kind()) {
      case Kind::CommandButton: back = f->cmd(c.name).Text(); break;
      case Kind::OptionButton: back = f->opt(c.name).Text(); break;
      case Kind::CheckBox: back = f->chk(c.name).Text(); break;
      default: back = f->fra(c.name).Text(); break;
    }
    // The doubling of "&" stays inside the Qt widget: "AGE &" is held there as "AGE &&" and still
    // reads back as "AGE &".
    EXPECT_EQ(back, c.caption);
  }
}

// A screen that asks before leaving on Esc: the focused box's own handlers
// do not see the key; a pick list keeps its own Esc.
TEST(EscapeAsks, EscAsksBeforeLeavingExceptInAList) {
  test::Session session;
  FormSpec s;
  s.controls = {textBox("TXTA", 120, 120, 2000, 375), listBox("List1", 120, 600, 2000, 1000)};
  int left = 0, seen = 0;
  FormRegistry::instance().add("FRMESC", [s, &left, &seen] {
    auto* f = new Form(s);
    // The callback is the leaving itself. It runs after a Yes and not after a No, so `left` counts
    // the confirmed exits.
    f->escapeAsks([&left] { ++left; });
    // Both handlers add to one counter. It stays 0 while the text box has the focus, because the
    // form takes the key first, and becomes 1 once the list handles its own Esc.
    f->onKeyPress("TXTA", [&seen](int& k) { seen += k == keys::Escape; });
    f->onKeyPress("List1", [&seen](int& k) { seen += k == keys::Escape; });
    return f;
  });
  Form* f = forms::show("FRMESC");
  test::focus(f->txt("TXTA"));
  test::answers({Answer::No});
  test::esc();
  EXPECT_EQ(test::takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_EQ(left, 0);
  test::answers({Answer::Yes});
  test::esc();
  EXPECT_EQ(test::takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_EQ(left, 1);
  EXPECT_EQ(seen, 0);
  test::focus(f->lst("List1"));
  test::esc();
  EXPECT_EQ(test::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(seen, 1) << "the list's own Esc";
}

}  // namespace
}  // namespace tv::forms

namespace tv::forms {
namespace {

// A list the user goes into comes in front of a box that lies over it.
TEST(PickLists, AListGivenTheFocusComesInFront) {
  test::Session session;
  FormSpec s;
  // The two rectangles overlap, and the box, designed later, lies on top. Tab position 0 gives the
  // box the focus at the start, so the list is not brought forward before the test asks for it.
  s.controls = {listBox("List2", 120, 120, 1500, 1000).tab(1), textBox("TXTINV", 600, 300, 3000, 375).tab(0)};
  FormRegistry::instance().add("FRMPICK", [s] { return new Form(s); });
  Form* f = forms::show("FRMPICK");
  QWidget* list = f->lst("List2").widget();
  QWidget* box = f->txt("TXTINV").widget();
  // Qt draws sibling widgets in the order of their parent's child list, so the later one is in
  // front. The list is read anew at each call because raising a widget changes that order.
  auto above = [&] {
    const QObjectList kids = list->parentWidget()->children();
    return kids.indexOf(list) > kids.indexOf(box);
  };
  EXPECT_FALSE(above()) << "the design's order first";
  test::focus(f->lst("List2"));
  EXPECT_TRUE(above());
}

}  // namespace
}  // namespace tv::forms
