#pragma once
// Start-up, login and settings screens.
#include <string>
#include <string_view>

#include "data/connect.h"
#include "platform/forms/form.h"

namespace tv::app {

// The login screen: user name, password, OK and CANCEL.
class frmlogin : public forms::Form {
 public:
  frmlogin();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void TXTUSER_KeyPress(int& keyAscii);
  void TXTUSER_LostFocus();
  void TXTUSER_Change();
  void TXTPASS_KeyPress(int& keyAscii);
  void TXTPASS_LostFocus();
  void TXTPASS_Change();
  void Command1_Click();
  void Command2_Click();
  // Looks the typed name up; skipping failures when `skip` is set.
  void acceptUser(bool skip);
  void checkPassword();

  data::ScreenDb db_;
  // The signing-in user's stored password value; it goes with the screen.
  std::string password_;
  std::string markedBy_;
  std::string refusal_;  // why nobody signs in: a file on a share that keeps its locks to itself
};

// The main window that holds the child screens.
class FRMMAIN : public forms::Form {
 public:
  FRMMAIN();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(bool& cancel, forms::UnloadMode mode) override;
  // The program ends with the main window: every screen still loaded goes too.
  void Form_Unload(bool& cancel) override;

 private:
  bool closing_ = false;  // while it unloads, its activation brings no launcher back
};

// The launcher: picture buttons to the program's screens.
class FRMI : public forms::Form {
 public:
  FRMI();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  // Closing the launcher's own window ends the program.
  void Form_QueryUnload(bool& cancel, forms::UnloadMode mode) override;

 private:
  static forms::FormSpec design();
  void Command1_Click();
  void Command2_Click();
  void CMDUT_Click();
  void Command4_Click();
  void Command3_Click();
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void Option1_Click();
  void Option2_Click();
  // Unloads the launcher and shows a screen; nothing happens when the screen
  // is not part of this program.
  void openInstead(std::string_view screen);

  data::ScreenDb db_;
};

// Is the signed-in user's type one of these (exact text)?
bool UserTypeIs(std::initializer_list<const char*> types);

// Registers the screens of this folder with the form registry.
void RegisterAppScreens();

}  // namespace tv::app
