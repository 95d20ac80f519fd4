// SPDX-License-Identifier: MIT
#pragma once

#include "records/settings_form.h"
#include "state/trading_provider.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

namespace brevenor {

// The settings screen's fields as a model, one row per edited setting with its form text, the
// text it holds and what that text calls for a warning about, and the save that applies them.
// The screen owns one, so its texts live as long as the screen, typed text included, and a save
// whose screen has gone ends early.
class QmlSettingsForm : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsForm)

    // The holder whose settings the fields start from and whose updateSettings a save calls;
    // every other holder follows the settings from there.
    Q_PROPERTY(brevenor::TradingProvider *trading READ trading WRITE setTrading REQUIRED)
    // Whether the fields hold the stored settings yet.
    Q_PROPERTY(bool filled READ filled NOTIFY filledChanged)
    // What the start found wrong with the stored settings, one sentence a line; empty when
    // nothing was.
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY filledChanged)
    // Why the last save stored nothing, as the user reads it; empty once a save succeeds.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)

public:
    enum Role {
        FieldIdRole = Qt::UserRole + 1,
        SectionRole,
        StartsSectionRole,
        LabelRole,
        HintRole,
        NoteRole,
        NumericRole,
        // A true/false setting, edited with a switch whose state is `checked`.
        SwitchRole,
        CheckedRole,
        TextRole,
        // What the field's text calls for a warning about, as typed; empty when nothing.
        WarningRole,
        // What a screen reader gives as the field's description: the warning while there is
        // one, then the note. The screen shows both as lines of their own, which it hides from
        // screen readers.
        DescriptionRole,
    };

    using QAbstractListModel::QAbstractListModel;

    TradingProvider *trading() const { return m_trading; }
    void setTrading(TradingProvider *trading);
    bool filled() const { return m_filled; }
    QString storeProblem() const;
    const QString &saveError() const { return m_saveError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What the user typed into the field of `row`.
    Q_INVOKABLE void setText(int row, const QString &text);
    // What the user switched the switch of `row` to. A switch whose setting applies at once
    // (SettingsField::appliesAtOnce) is put in force and stored there and then.
    Q_INVOKABLE void setChecked(int row, bool checked);

    // Stores the settings the fields give through the trading holder; the fields then show what
    // was stored, with bounds and fallbacks applied. A save that stores nothing raises
    // "Could not save settings: " and the reason, which saveError keeps, and leaves the fields
    // as typed.
    QCoro::Task<> save();
    // The same for QML, in the shape of qml_outcome.h.
    Q_INVOKABLE QCoro::QmlTask qmlSave();

Q_SIGNALS:
    void filledChanged();
    void saveErrorChanged();

private:
    void fillOnce();
    // The fields from the settings in force.
    void fill();
    void setSaveError(const QString &error);
    static QCoro::Task<> storeAtOnce(QPointer<QmlSettingsForm> form, SettingsHolder *holder, AppSettingsChanges change);
    QString warningOf(int row) const;

    QPointer<TradingProvider> m_trading;
    QStringList m_texts = QStringList(settings_form::fields().size());
    bool m_filled = false;
    QString m_saveError;
};

} // namespace brevenor
