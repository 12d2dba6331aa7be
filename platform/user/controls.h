// The system control classes ("button", "static", "edit", "listbox", "combobox", "scrollbar" and the
// combo box's drop-down list), registered by USER when a task starts.
#pragma once

namespace user {

// Registers every system control class (global classes, CS_PARENTDC where Windows gives it).
void RegisterSystemClasses();

}  // namespace user
