// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quorvane with no option: the tray program, or, when it runs already, a request to the running
// instance to show its editor. Exit status 0.
int RunProgram(int& argc, char* argv[]);

// A request to the running instance: show its editor, type the target of command Index, or
// carry command Index out as its hot key would.
struct TInstanceRequest {
    enum class TKind { ShowEditor, PlayKeys, Activate };
    TKind Kind = TKind::ShowEditor;
    int Index = 0;
};

// quorvane --show-editor, --play-keys N and --activate N: exit status 0 when the running instance
// acted, 1 when it ignored the request, 2 when none runs.
int RunInstanceCommand(int& argc, char* argv[], const TInstanceRequest& request);
