#pragma once

class ScriptRunner;

// Script commands on the game's web views: open a page, evaluate JavaScript in it, click an
// element through the mouse path, read the address and wait for it to change.
void AddWebCommands(ScriptRunner& runner);

// True while a web view has answers to come or a page loading: a script that settles waits.
bool WebViewsBusy();
