#pragma once

// What the program asks of the window shell: the context handle the start-up
// hook keeps. The window shell implements it; dravna-call records it.

#include <string>

#include "base/error.h"

namespace dravna {

struct FileChoice {
    std::string title;
    bool save = false;
    std::string kindName;   // "Профиль мод-менеджера (*.r2z)"
    std::string extension;  // "r2z", without the dot
    std::string suggested;  // the file name a save offers first
};

class Shell {
public:
    virtual ~Shell() = default;

    // Delivers a JSON value to every page listener of the event; any thread.
    virtual void emit(const std::string& event, const std::string& json) = 0;
    // A folder picker: the chosen path, "" when cancelled, or the dialog's error.
    virtual Result<std::string> chooseFolder(const std::string& title) = 0;
    // A file picker for one kind of file: with save, it asks for a new file's
    // name (suggested is the first offer); the path, "" when cancelled, or the dialog's error.
    virtual Result<std::string> chooseFile(const FileChoice& choice) = 0;
    virtual void minimise() = 0;
    virtual void toggleMaximise() = 0;
    virtual void unminimise() = 0;
    virtual void show() = 0;
    virtual void quit() = 0;
    // Hands the address to the system's handler for its scheme; reports nothing.
    virtual void openAddress(const std::string& address) = 0;
};

}  // namespace dravna
