// What the teacher's entries (teacher_entries.cpp) read of the game the page
// shows.
#pragma once

#include "model/machine_state.h"

namespace rz47::web {

// The machine of the game on the page, for the sheet of the machine on screen.
const Machine& playedMachine();

}  // namespace rz47::web
