// The controls: child windows of the system's classes, placed by their parent's set-up.
#pragma once

#include <windows.h>

#include <string>

#include "framework/window.h"

namespace galemetr {

// A child control with its id, text, position and size in the parent's client pixels. Its window is made
// together with the parent's (or with MakeWindow once the parent exists) and takes the parent's font if the
// parent has one, as a dialog does.
class TControl : public TWindow {
 public:
  TControl(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h);

 protected:
  void SetupWindow() override;
};

// A push button, a tab stop that starts a group; the default push button when isDefault.
class TButton : public TControl {
 public:
  TButton(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h, bool isDefault);

 protected:
  const wchar_t* GetClassName() const override;
};

// A two-state check box that toggles itself when clicked.
class TCheckBox : public TControl {
 public:
  TCheckBox(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h);
  void Check();
  void Uncheck();
  // BST_CHECKED (1) or BST_UNCHECKED (0).
  int GetCheck() const;

 protected:
  const wchar_t* GetClassName() const override;
};

// A single-line bordered edit that scrolls horizontally. The limit bounds what the user can type; a longer
// initial text is shown whole.
class TEdit : public TControl {
 public:
  TEdit(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h, int textLimit);
  // The text, at most TextLimit characters of it.
  std::wstring GetText() const;

  const int TextLimit;

 protected:
  const wchar_t* GetClassName() const override;
  void SetupWindow() override;
};

// A left-aligned text label.
class TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h);

 protected:
  const wchar_t* GetClassName() const override;
};

// A titled frame around other controls.
class TGroupBox : public TControl {
 public:
  TGroupBox(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h);

 protected:
  const wchar_t* GetClassName() const override;
};

}  // namespace galemetr
