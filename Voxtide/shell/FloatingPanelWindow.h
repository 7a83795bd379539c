#pragma once

class QWidget;
class QWindow;

// Makes a top-level widget or window a floating panel: frameless, above every other window
// (full-screen ones included) on every workspace, never hidden by the window manager, never taking
// the keyboard focus nor activating the program, and clear wherever it draws nothing. The pill
// (a bare window) and the accessibility guide (a widget) share it.
void configureFloatingPanel(QWidget* window);
void configureFloatingPanel(QWindow* window);
