// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/Color.h"

#include <QFrame>
#include <QString>

namespace platform {

// A panel: a filled area with a one-pixel bevel and an optional centred caption.
class Panel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(quint32 Color READ color WRITE setColor)
    Q_PROPERTY(Bevel BevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(Bevel BevelInner READ bevelInner WRITE setBevelInner)

public:
    // bvNone draws no line and takes no room. bvLowered is dark at the top and left and light at
    // the bottom and right. bvRaised is the reverse. Q_ENUM lets the BevelOuter and BevelInner
    // properties be read and set by name.
    enum Bevel { bvNone, bvLowered, bvRaised };
    Q_ENUM(Bevel)

    explicit Panel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    TColor color() const { return m_color; }
    Bevel bevelOuter() const { return m_bevelOuter; }
    Bevel bevelInner() const { return m_bevelInner; }

    void setCaption(const QString &caption);
    void setColor(TColor color);
    void setBevelOuter(Bevel bevel);
    void setBevelInner(Bevel bevel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // An empty caption draws no text at all.
    QString m_caption;
    // By default the panel is filled with the button face and has a single raised one-pixel
    // border.
    TColor m_color = clBtnFace;
    Bevel m_bevelOuter = bvRaised;
    Bevel m_bevelInner = bvNone;
};

} // namespace platform
