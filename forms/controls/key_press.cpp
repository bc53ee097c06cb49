/*
 * Turns a key event into the character it types, and lets a handler see that character and swallow
 * the key press by setting it to 0.
 */
#include "forms/controls/key_press.h"

#include <QKeyEvent>

char32_t TypedCharacter(const QKeyEvent& event)
{
    // Ctrl+A carries a control character, but selects: in a table its cells, in an editor its text.
    if (event.matches(QKeySequence::SelectAll))
        return 0;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        return 0;
    default:
        break;
    }
    // Arrows and function keys carry no text, so they give 0; toUcs4 joins a surrogate pair into
    // one code point.
    const QList<uint> characters = event.text().toUcs4();
    return characters.isEmpty() ? 0 : static_cast<char32_t>(characters.front());
}

KeyPressFilter::KeyPressFilter(KeyPressHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

bool KeyPressFilter::passes(const QKeyEvent& event) const
{
    char32_t character = TypedCharacter(event);
    if (character == 0 || !m_handler)
        return true;
    m_handler(character);
    // The handler takes the character by reference: a 0 left in it means the key is dropped.
    return character != 0;
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key press, so the watched widget never gets it.
    if (event->type() == QEvent::KeyPress && !passes(static_cast<QKeyEvent&>(*event)))
        return true;
    return QObject::eventFilter(watched, event);
}
