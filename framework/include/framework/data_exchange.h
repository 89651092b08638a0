// SPDX-License-Identifier: MIT
// Dialog data exchange: the context passed to a dialog's exchange, and control binding.
#pragma once

namespace framework {

class Dialog;
class Window;

class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}

    Dialog& dialog() const { return m_dialog; }
    bool saveAndValidate() const { return m_saveAndValidate; }

  private:
    Dialog& m_dialog;
    bool m_saveAndValidate;
};

// Makes `control` stand for the dialog's control `id`. Throws std::logic_error when the dialog
// has no such control: a template and its code that disagree are a programming error.
void bindControl(DataExchange& exchange, int id, Window& control);

}  // namespace framework
