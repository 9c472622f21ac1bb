// The host of a game run connected to the kernel context for its length, and the duties
// every log line has while the screen is up.
#pragma once

#include "base/MessageBox.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "graphics/screen/GameScreen.h"
#include "runtime/FrameLoop.h"
#include "runtime/Kernel.h"
#include "runtime/Upcalls.h"
#include "runtime/input/Keyboard.h"
#include "sound/SoundLayer.h"
#include "startup/SystemNatives.h"
#include "tools/HostTools.h"

namespace varno {

// Makes host the kernel context's platform for the length of a run and connects the layers
// that ask it, and disconnects them after: message boxes, the keyboard, and the
// frame-rate native.
class THostWiring {
public:
    THostWiring(const THost& host, TFrameLoop& loop) : m_messages(*host.messageBox) {
        Kernel().setHost(host);
        TKeyboard& keyboard = Keyboard();
        keyboard.setSource(&host.input->keys());
        IScreen* screen = host.screen;
        keyboard.windowActive = [screen] { return screen->applicationActive(); };
        // A frame rate set before the loop existed (during boot) carries over.
        TSystemHost& system = SystemHost();
        loop.setFrameRate(system.framePeriod, system.frameSkipCap);
        system.frameLoop = &loop;
    }
    ~THostWiring() {
        SystemHost().frameLoop = nullptr;
        Keyboard().windowActive = {};
        Keyboard().setSource(nullptr);
        Kernel().setHost({});
    }
    THostWiring(const THostWiring&) = delete;
    THostWiring& operator=(const THostWiring&) = delete;

private:
    TMessageBoxScope m_messages;
};

// The duties of every log line while the screen is up: the busy mark blinks (once a page
// load has started it) and, during start-up, the window stays responsive.
class TScreenDuties final : public IReportDuties {
public:
    TScreenDuties(TGameScreen& screen, TSdlWindow* window) : m_screen(screen), m_window(window) {
        m_previous = Kernel().reportDuties();
        Kernel().setReportDuties(this);
    }
    ~TScreenDuties() override { Kernel().setReportDuties(m_previous); }
    TScreenDuties(const TScreenDuties&) = delete;
    TScreenDuties& operator=(const TScreenDuties&) = delete;

    // From here on every log line also keeps the music going.
    void soundInstalled() { m_sound = true; }
    // Every log line also ticks the loader window (its progress during start-up).
    void setTools(THostTools* tools) { m_tools = tools; }

    void onReport() override {
        if (m_sound) FeedSound();
        m_screen.busyTick(false);
        if (m_tools != nullptr) m_tools->onReport();
        if (m_window != nullptr && !Kernel().ready()) m_window->pumpEvents();
    }

private:
    TGameScreen& m_screen;
    TSdlWindow* m_window;
    THostTools* m_tools = nullptr;
    IReportDuties* m_previous = nullptr;
    bool m_sound = false;
};

}  // namespace varno
