#pragma once

class ScriptRunner;

// The lines a recorded window session is written in (`coinstack --record FILE`): pointer
// events, typed and pasted text, form keys and focus changes, each handed to the game as the
// window hands it, without running a frame; the frames between them are `frames N`.
void AddSessionCommands(ScriptRunner& runner);
