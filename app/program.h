#pragma once

#include <string>
#include <vector>

// quorvane with no option: the tray program, or, when it runs already, a request to the running
// instance to show its editor. Exit status 0.
int RunProgram(int& argc, char* argv[]);

// quorvane --show-editor, --play-keys N and --activate N: exit status 0 when the running instance
// acted, 1 when it ignored the request, 2 when none runs. -1 when the operands are not of that
// form.
int RunInstanceCommand(int& argc, char* argv[], const std::vector<std::string>& args);
