/*
 * Lets a Qt signal run a stored callback, which can be replaced later or be empty.
 */
#include "Qtfier.h"

#include <utility>

Qtfier::Qtfier(boost::function<void()> callback)
    : QObject(nullptr)
    , m_callback(std::move(callback))
{
}

void Qtfier::SetCallback(boost::function<void()> callback)
{
    m_callback = std::move(callback);
}

void Qtfier::Slot()
{
    if (m_callback)
        m_callback();
}
