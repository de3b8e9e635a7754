// What the window asks of the tutor: set-up at start-up and the Bix menu.
#pragma once

#include "model/ports.h"

namespace rz47 {

class TutorHooks {
public:
    virtual ~TutorHooks() = default;
    // Start-up sequence, after startMachine.
    virtual void loadTutor() = 0;
    virtual void introduceTutor() = 0;
    // The Bix menu: Mostra and Nascondi.
    virtual void showTutor() = 0;
    virtual void hideTutor() = 0;
};

}  // namespace rz47
