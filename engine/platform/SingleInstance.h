#pragma once

#include <cstdint>

namespace krv
{

// Keeps a second copy of the program from starting. The first copy holds a lock file named after
// the guard and publishes its main window there; a second copy that finds the lock taken raises
// that window and reports that another copy runs.
class CSingleInstance
{
public:
    // Takes the lock "<name>.lock" in the runtime folder ($XDG_RUNTIME_DIR, else the user data
    // folder). When the lock file cannot be made at all this copy runs alone: an error is not
    // another running copy.
    explicit CSingleInstance(const char* name);
    ~CSingleInstance();

    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when another copy holds the lock; the main function then returns 0 at once.
    bool isAlreadyRunning() const { return m_running; }

    // Publishes the main window (its X11 id) for a later copy to raise. Only the owning copy writes.
    void setWindowHandle(std::uintptr_t window);

private:
    int m_mapping = -1; // the lock file, held open while this copy owns the guard
    bool m_running = false;
};

} // namespace krv
