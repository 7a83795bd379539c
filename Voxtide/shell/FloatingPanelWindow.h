#pragma once

class QWidget;

// Makes a top-level widget a floating panel: frameless, above every other window (full-screen ones
// included) on every workspace, never hidden by the window manager, never taking the keyboard
// focus nor activating the program. The pill and the accessibility guide share it.
void configureFloatingPanel(QWidget* window);
