#pragma once
// An event filter must never run for a widget in its destructor: the widget is then only partly
// there (asking it anything, even which one it is, is undefined) and the filter may work on state
// that is already gone. So a filter tells the objects it watches apart by the addresses it kept
// when it installed itself, and its owner takes it off them before tearing them down.
class QObject;

namespace orvik {

// Takes AFilter off ARoot and off every object below it.
void RemoveEventFilterFromTree(QObject* ARoot, QObject* AFilter);

} // namespace orvik
