#pragma once

// quorvane with no option: the tray program, or, when it runs already, a request to the running
// instance to show its editor. Exit status 0.
int RunProgram(int& argc, char* argv[]);

// A request to the running instance: show its editor, or type the target of command Index.
struct TInstanceRequest {
    bool PlayKeys = false;
    int Index = 0;
};

// quorvane --show-editor and --play-keys N: exit status 0 when the running instance acted, 1
// when it ignored the request, 2 when none runs.
int RunInstanceCommand(int& argc, char* argv[], const TInstanceRequest& request);
