/*
 * Holds one path command, a letter M, L or Z with a point that counts only for M and L, and
 * converts it to and from text. Access to the point is refused with E_NOTIMPL while the letter is
 * Z.
 */
#include "CGraphicsPathCommand.h"

#include "CInkNumberText.h"

#include <cmath>

namespace {

bool IsPathLetter(char command)
{
    return command == 'M' || command == 'L' || command == 'Z';
}

bool HasPoint(char command)
{
    return command == 'M' || command == 'L';
}

} // namespace

CGraphicsPathCommand::CGraphicsPathCommand(char command, const PointF& point)
{
    // Another letter leaves m_command at its initial value; the point is stored in either case.
    if (IsPathLetter(command))
        m_command = command;
    m_point = point;
}

HRESULT CGraphicsPathCommand::SetCommand(char command)
{
    if (!IsPathLetter(command))
        return E_INVALIDARG;
    m_command = command;
    return S_OK;
}

HRESULT CGraphicsPathCommand::GetPoint(PointF& point) const
{
    if (!HasPoint(m_command))
        return E_NOTIMPL;
    point = m_point;
    return S_OK;
}

HRESULT CGraphicsPathCommand::SetPoint(PointF point)
{
    if (!HasPoint(m_command))
        return E_NOTIMPL;
    m_point = point;
    return S_OK;
}

bool CGraphicsPathCommand::Equals(const CGraphicsPathCommand& other) const
{
    if (m_command != other.m_command)
        return false;
    if (!HasPoint(m_command))
        return true;
    // The tolerance is finer than the two decimals ToString writes: 1.234 comes back as 1.23 and
    // no longer compares equal.
    return std::fabs(m_point.X - other.m_point.X) < 1e-4f && std::fabs(m_point.Y - other.m_point.Y) < 1e-4f;
}

HRESULT CGraphicsPathCommand::ToString(CAtlStringA& text) const
{
    if (HasPoint(m_command)) {
        // The trailing space lets commands be strung together: M at (1.5, 2) gives "M1.50 2.00 ".
        CInkNumberText::Format(text, "%c%.2f %.2f ", m_command, double(m_point.X), double(m_point.Y));
        return S_OK;
    }
    if (m_command == 'Z') {
        text.Format("%c ", m_command);
        return S_OK;
    }
    return E_UNEXPECTED;
}

HRESULT CGraphicsPathCommand::FromString(const CAtlStringA& text)
{
    // Each failure below leaves the command at Z with the old point, since letter and point are
    // stored together only at the end.
    m_command = 'Z';
    const int letter = FindNonSpace(text, 0);
    if (letter < 0)
        return E_INVALIDARG;
    const char command = text[letter];
    if (command == 'Z')
        return S_OK;
    if (!HasPoint(command))
        return E_UNEXPECTED;

    const int xAt = FindNonSpace(text, letter + 1);
    if (xAt < 0)
        return E_INVALIDARG;
    // Only a space ends the x field. In "L 3 4" x starts at 2, the space is at 3 and y starts at
    // 4.
    const int yAt = FindNonSpace(text, text.Find(' ', xAt + 1));
    if (yAt < 0)
        return E_INVALIDARG;

    // Each number is read as far as it extends; a field where no number
    // starts is as bad as a missing one.
    const char* end = nullptr;
    const float x = CInkNumberText::ToFloat(text.GetString() + xAt, &end);
    if (end == text.GetString() + xAt)
        return E_INVALIDARG;
    const float y = CInkNumberText::ToFloat(text.GetString() + yAt, &end);
    if (end == text.GetString() + yAt)
        return E_INVALIDARG;
    m_command = command;
    m_point = PointF(x, y);
    return S_OK;
}

// A negative position yields -1, so the result of a failed Find can be passed straight in.
int FindNonSpace(const CAtlStringA& text, int position)
{
    const int length = text.GetLength();
    if (position < 0 || position >= length)
        return -1;
    for (int i = position; i < length; ++i) {
        if (text[i] != ' ')
            return i;
    }
    return -1;
}
