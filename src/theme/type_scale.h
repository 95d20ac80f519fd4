// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace brevenor {

// The sizes of text, named by role, in logical pixels. They follow two choices: the desktop's
// font (a desktop set to larger text makes every text here larger in proportion) and the
// program's own text size, as a browser's zoom. At the desktop's usual size and 100 % they are
// the design sizes.
class TypeScale : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The type scale belongs to ThemeProvider.")

    // Navigation labels, marks of age in a card's corner.
    Q_PROPERTY(int caption READ caption NOTIFY changed)
    // Captions, badges, notes, tooltips, the legend.
    Q_PROPERTY(int small READ small NOTIFY changed)
    // Error boxes, explanations under a heading.
    Q_PROPERTY(int label READ label NOTIFY changed)
    // Running text and controls.
    Q_PROPERTY(int body READ body NOTIFY changed)
    // Text fields, headings, card titles, figures.
    Q_PROPERTY(int bodyLarge READ bodyLarge NOTIFY changed)
    // The figures that lead a card: the price, the signal word.
    Q_PROPERTY(int titleSmall READ titleSmall NOTIFY changed)
    // Title bars.
    Q_PROPERTY(int title READ title NOTIFY changed)
    // Dialog titles, the sign-in and start screens' names.
    Q_PROPERTY(int headline READ headline NOTIFY changed)

    // The program's own text size, in percent.
    Q_PROPERTY(int textSizePercent READ textSizePercent NOTIFY changed)
    // Whether there is a step up, a step down, and a way back to 100 %.
    Q_PROPERTY(bool canEnlargeText READ canEnlargeText NOTIFY changed)
    Q_PROPERTY(bool canReduceText READ canReduceText NOTIFY changed)
    Q_PROPERTY(bool isDefaultTextSize READ isDefaultTextSize NOTIFY changed)

public:
    enum class Role { caption, small, label, body, bodyLarge, titleSmall, title, headline };

    // The program's own text sizes, smallest first; 100 is where Ctrl+0 goes back to.
    static constexpr std::array<int, 7> textSizeSteps{90, 100, 110, 125, 150, 175, 200};
    static constexpr int defaultTextSizePercent = 100;

    // The point size of the font most desktops give by default. A desktop font of this size or
    // smaller leaves the design sizes as they are; a larger one scales them.
    static constexpr double usualDesktopPointSize = 10.0;

    explicit TypeScale(QObject *parent = nullptr);

    // The design size of `role`, at the usual desktop size and 100 %.
    static int designSize(Role role);
    // The size of `role` for a desktop font of `desktopPointSize` at `textSizePercent`.
    static int sizeFor(Role role, double desktopPointSize, int textSizePercent);
    // The step that Ctrl+Plus or Ctrl+Minus goes to from `percent`: the next one up or down, and
    // `percent` itself at either end.
    static int largerTextSize(int percent);
    static int smallerTextSize(int percent);
    // A stored or given size as one of the steps: the nearest, or the default for nonsense.
    static int textSizeStep(int percent);

    int caption() const { return size(Role::caption); }
    int small() const { return size(Role::small); }
    int label() const { return size(Role::label); }
    int body() const { return size(Role::body); }
    int bodyLarge() const { return size(Role::bodyLarge); }
    int titleSmall() const { return size(Role::titleSmall); }
    int title() const { return size(Role::title); }
    int headline() const { return size(Role::headline); }
    int textSizePercent() const { return m_textSizePercent; }
    bool canEnlargeText() const { return m_textSizePercent < textSizeSteps.back(); }
    bool canReduceText() const { return m_textSizePercent > textSizeSteps.front(); }
    bool isDefaultTextSize() const { return m_textSizePercent == defaultTextSizePercent; }

    void setDesktopPointSize(double pointSize);
    void setTextSizePercent(int percent);

Q_SIGNALS:
    // Once for every change of either choice.
    void changed();

private:
    int size(Role role) const { return sizeFor(role, m_desktopPointSize, m_textSizePercent); }

    double m_desktopPointSize = usualDesktopPointSize;
    int m_textSizePercent = defaultTextSizePercent;
};

} // namespace brevenor
