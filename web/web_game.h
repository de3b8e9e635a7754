// The game the page plays, as the module's other units reach it: its
// machine and the notebook that watches it.
#pragma once

#include "model/machine_state.h"
#include "notebook/notebook.h"

namespace rz47::web {

Machine& gameMachine();
Notebook& gameNotebook();

}  // namespace rz47::web
