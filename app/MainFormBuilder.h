// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class TForm1;

// Builds the main window as it is stored: controls in their documented order, every stored
// property set through its setter, then the handlers bound. No handler runs while building,
// so the start state comes from the stored values alone.
class MainFormBuilder
{
public:
    // `beforeLoad` runs on the built window just before it is loaded (language file,
    // translation, single-instance check), as a form designer's changed settings would.
    static void build(TForm1 &form, const std::function<void(TForm1 &)> &beforeLoad = {});
};
