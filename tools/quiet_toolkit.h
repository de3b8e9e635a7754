// The teacher's tools (rz47-soluzione, rz47-classe) speak to the teacher
// only in their own Italian messages: the toolkit's notes (a missing runtime
// folder, fonts, a platform plugin) mean nothing there and are dropped.
#pragma once

namespace rz47 {

// Installs the message handler; `program` names the tool in the one kind of
// note still told, a fatal one, just before the toolkit ends the process.
// Call before the application object is made, whose own start may note.
void quietToolkit(const char* program);

}  // namespace rz47
