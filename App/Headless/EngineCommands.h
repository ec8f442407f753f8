#pragma once

class ScriptRunner;

// The commands every scene understands: frames and waits, seeds, clicks and taps, typing,
// stored values, relaunches, screenshots and the settings dump.
void AddEngineCommands(ScriptRunner& runner);
