// SPDX-License-Identifier: MIT
#include "widgets/RepaintBatch.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

namespace {

RepaintBatch *&innermost()
{
    static RepaintBatch *batch = nullptr;
    return batch;
}

} // namespace

RepaintBatch::RepaintBatch(QWidget *window) : m_window(window->window()), m_outer(innermost())
{
    innermost() = this;
}

RepaintBatch::~RepaintBatch()
{
    innermost() = m_outer;
    if (m_window == nullptr || holds(m_window)) {
        return;
    }
    // Paints every pending update of the window and flushes it once, as the event loop would
    // later; only what was marked dirty is painted.
    if (m_window->isVisible()) {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window, &request);
    }
}

bool RepaintBatch::holds(const QWidget *widget)
{
    const QWidget *window = widget->window();
    for (const RepaintBatch *batch = innermost(); batch != nullptr; batch = batch->m_outer) {
        if (batch->m_window == window) {
            return true;
        }
    }
    return false;
}

} // namespace platform
