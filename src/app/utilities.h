#pragma once
// The utilities menu, the old menu screen, the user master and the data clear.
#include <cstdint>
#include <string>
#include <vector>

#include "app/menucore.h"
#include "data/connect.h"
#include "platform/forms/form.h"

namespace tv::app {

// What the two menu screens share: a list of entries, a search box that
// selects the first entry starting with the typed text, and access keys.
class MenuForm : public forms::Form {
 public:
  explicit MenuForm(forms::FormSpec spec);

 protected:
  // The search box's keys that go down (Down arrow, F3, Esc ...); true when taken.
  virtual bool searchKey(int keyCode) = 0;
  // Enter on the list's selected entry.
  virtual void openSelected() = 0;
  // A character key in the list.
  virtual void accessKey(char key) = 0;

  // Reads the catalogue's tests (TNMK by T_CODE) on the screen's connection.
  std::vector<MenuTest> readTests(data::DbKind kind);
  void selectLastMatch();
  void fill(const std::vector<std::string>& entries);
  std::vector<std::string> entries() const;

  data::ScreenDb db_;
  std::string lastPrefix_;
  int16_t lastMatch_ = 0;

 private:
  void Text1_KeyPress(int& keyAscii);
  void showSearchText();
};

// The utilities menu.
class FRMUT : public MenuForm {
 public:
  FRMUT();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void Form_Unload(bool& cancel) override;
  bool searchKey(int keyCode) override;
  void openSelected() override;
  void accessKey(char key) override;

 private:
  static forms::FormSpec design();
  void openEntry(int index, Path path = Path::Enter);
  bool ownerClosing_ = false;
};

// The old menu screen: the catalogue's tests only, opening the result screens.
class Form1 : public MenuForm {
 public:
  Form1();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool searchKey(int keyCode) override;
  void openSelected() override;
  void accessKey(char key) override;

 private:
  static forms::FormSpec design();
  void dispatch(const std::string& text);
  void closeThen(std::string_view screen);
};

// The user master.
class FRMADM : public forms::Form {
 public:
  FRMADM();

 protected:
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void lock();
  void signIn();
  bool validate();
  void Command1_Click();
  void Command2_Click();
  void Text4_LostFocus();
  void showMode();

  data::ScreenDb db_;   // USM, in the program-folder file
  data::ScreenDb rpt_;  // RPT, in the data file
  std::string footer_;
  bool signedIn_ = false;
};

// The data clear.
class FRMCLEAN : public forms::Form {
 public:
  FRMCLEAN();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void showDates(bool on);
  void Command2_Click();

  data::ScreenDb db_;
};

// Registers the screens above with the form registry.
void RegisterUtilityScreens();

}  // namespace tv::app
