// SIGINT and SIGTERM as a request to end: while a QuitSignals lives, either signal becomes
// one pending quit that pollEvent reports as InputEvent::Kind::quit, so a scene ends at
// once and in order rather than being killed mid-frame.
#pragma once

namespace qvt::platform {

class QuitSignals {
public:
    // Installs the handlers; the ones before are put back when it goes.
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
};

// Whether a quit signal arrived since the last call; clears it.
bool takeQuitSignal();

}  // namespace qvt::platform
