// Registers the system control classes when USER starts a task.
#include "platform/user/controls.h"
#include "platform/user/controls/common.h"

namespace user {

void RegisterSystemClasses() {
    // Registering again (a second task) fails harmlessly for classes that already exist.
    ctl::RegisterButton();
    ctl::RegisterStatic();
    ctl::RegisterEdit();
    ctl::RegisterListBox();
    ctl::RegisterComboBox();
    ctl::RegisterScrollBar();
}

}  // namespace user
