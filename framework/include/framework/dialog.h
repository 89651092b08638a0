// SPDX-License-Identifier: MIT
// A framework dialog: modal run from a template, data exchange, initialisation, OK and cancel.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "framework/data_exchange.h"
#include "framework/window.h"
#include "resources/dialog_template.h"

namespace framework {

class Dialog : public Window {
  public:
    // The template is resource `templateId` of the program's resources.
    explicit Dialog(unsigned int templateId, Window* parent = nullptr);
    // The template is given in memory.
    explicit Dialog(resources::DialogTemplate dialogTemplate, Window* parent = nullptr);

    // Makes the window from the template, runs it until it ends, destroys it and returns the
    // end code. When the dialog cannot be made (no template, a template that cannot be decoded,
    // a window that cannot be made) returns -1 and writes one line to stderr naming the dialog
    // and the cause.
    virtual int doModal();
    void endDialog(int code);
    // Runs the data exchange; with `saveAndValidate` from the controls to the members.
    bool updateData(bool saveAndValidate);
    // Makes `control` stand for control `id` until the dialog's window goes; see bindControl.
    void bindControl(int id, Window& control);
    // Sets the text of the control at `position` in template order (0 the first), the way to a
    // control that has no id of its own (-1), as shown from then on. A label too narrow for its
    // new text is widened on screen to hold it; the template stays as it is.
    void setItemTextAt(std::size_t position, const std::string& text);

  protected:
    virtual void doDataExchange(DataExchange& exchange);
    // Runs the data exchange; true gives the focus to the first tab stop.
    virtual bool onInitDialog();
    virtual void onOK();
    virtual void onCancel();
    void onWindowGone() override;

    const MessageMap* messageMap() const override;
    static const MessageMap s_messageMap;

  private:
    LResult handleInitDialog(WParam wParam, LParam lParam);
    static const MessageMapEntry s_entries[];

    unsigned int m_templateId = 0;
    std::optional<resources::DialogTemplate> m_template;
    Window* m_parent = nullptr;
    std::vector<Window*> m_boundControls;
};

}  // namespace framework
