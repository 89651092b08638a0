// A check box whose state only the core changes.
#pragma once

#include <QCheckBox>

namespace winsys::qt {

// A click still emits clicked(), which goes to the core; the core toggles its own state and the
// presenter shows it. Toggling here as well would show a state the core may not have.
class CheckBoxWidget final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

}  // namespace winsys::qt
