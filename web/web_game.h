// The game the page plays, as the module's other units reach it: its
// machine and the notebook that watches it.
#pragma once

#include <string>

#include "model/machine_state.h"
#include "notebook/notebook.h"

namespace rz47::web {

Machine& gameMachine();
Notebook& gameNotebook();

// An entry's reply to the page, kept until the next entry's reply: the page
// takes each as a string of its own as it comes.
const char* hand(std::string text);

}  // namespace rz47::web
