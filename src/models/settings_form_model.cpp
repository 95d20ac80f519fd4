// SPDX-License-Identifier: MIT
#include "models/settings_form_model.h"

#include "services/api_exception.h"
#include "state/qml_outcome.h"

#include <QCoreApplication>
#include <QtDebug>

#include <stdexcept>
#include <variant>

namespace brevenor {
namespace {

// The form texts are translated where the screen's own texts are.
QString screenText(const char *text)
{
    return text ? QCoreApplication::translate("SettingsScreen", text) : QString();
}

bool isNumeric(const SettingsField &field)
{
    return std::holds_alternative<SettingsSlot<double>>(field.slot)
        || std::holds_alternative<SettingsSlot<int>>(field.slot);
}

bool isSwitch(const SettingsField &field)
{
    return std::holds_alternative<SettingsSlot<bool>>(field.slot);
}

// The roles that follow a field's text.
const QList<int> textRoles{QmlSettingsForm::TextRole, QmlSettingsForm::CheckedRole, QmlSettingsForm::WarningRole,
                           QmlSettingsForm::DescriptionRole};

// What a save that stored nothing says.
QString couldNotSave(const std::exception &error)
{
    return QCoreApplication::translate("SettingsScreen", "Could not save settings: %1").arg(errorText(error));
}

} // namespace

void QmlSettingsForm::setTrading(TradingProvider *trading)
{
    if (m_trading == trading)
        return;
    if (m_trading)
        disconnect(m_trading->settingsHolder(), nullptr, this, nullptr);
    m_trading = trading;
    if (m_trading)
        connect(m_trading->settingsHolder(), &SettingsHolder::changed, this, &QmlSettingsForm::fillOnce);
    fillOnce();
}

void QmlSettingsForm::fillOnce()
{
    // Until the holder has read the store it holds the defaults, which must neither show nor be
    // saved back over what is stored. Later changes are not copied in: the fields keep what the
    // user typed.
    if (m_filled || !m_trading || !m_trading->settingsReady())
        return;
    disconnect(m_trading->settingsHolder(), nullptr, this, nullptr);
    fill();
    m_filled = true;
    Q_EMIT filledChanged();
}

void QmlSettingsForm::fill()
{
    for (qsizetype row = 0; row < m_texts.size(); ++row)
        m_texts[row] = settings_form::textOf(*settings_form::fields().at(row), m_trading->settings());
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), textRoles);
}

QString QmlSettingsForm::storeProblem() const
{
    return m_filled && m_trading ? m_trading->settingsHolder()->loadProblems().join(QLatin1Char('\n')) : QString();
}

void QmlSettingsForm::setSaveError(const QString &error)
{
    if (m_saveError == error)
        return;
    m_saveError = error;
    Q_EMIT saveErrorChanged();
}

int QmlSettingsForm::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant QmlSettingsForm::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const SettingsField &field = *settings_form::fields().at(row);
    const SettingsFormText &form = *field.form;
    switch (role) {
    case FieldIdRole:
        return QString::fromLatin1(form.objectName);
    case SectionRole:
        return screenText(form.section);
    case StartsSectionRole:
        return row == 0 || qstrcmp(settings_form::fields().at(row - 1)->form->section, form.section) != 0;
    case LabelRole:
        return screenText(form.label);
    case HintRole:
        return form.hintsDefault ? settings_form::textOf(field, AppSettings::defaults) : QString();
    case NoteRole:
        return screenText(form.note);
    case NumericRole:
        return isNumeric(field);
    case SwitchRole:
        return isSwitch(field);
    case CheckedRole:
        return m_texts.at(row) == QLatin1String("true");
    case TextRole:
        return m_texts.at(row);
    case WarningRole:
        return warningOf(row);
    case DescriptionRole: {
        QStringList lines{warningOf(row), screenText(form.note)};
        lines.removeAll(QString());
        return lines.join(QLatin1Char(' '));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> QmlSettingsForm::roleNames() const
{
    return {
        {FieldIdRole, "fieldId"}, {SectionRole, "section"}, {StartsSectionRole, "startsSection"},
        {LabelRole, "label"},     {HintRole, "hint"},       {NoteRole, "note"},
        {NumericRole, "numeric"}, {SwitchRole, "isSwitch"}, {CheckedRole, "checked"},
        {TextRole, "text"},       {WarningRole, "warning"}, {DescriptionRole, "description"},
    };
}

QString QmlSettingsForm::warningOf(int row) const
{
    const char *warning = settings_form::fields().at(row)->form->clearTextWarning;
    return warning && settings_form::travelsInTheClear(m_texts.at(row)) ? screenText(warning) : QString();
}

void QmlSettingsForm::setText(int row, const QString &text)
{
    if (row < 0 || row >= m_texts.size() || m_texts.at(row) == text)
        return;
    m_texts[row] = text;
    Q_EMIT dataChanged(index(row), index(row), textRoles);
}

void QmlSettingsForm::setChecked(int row, bool checked)
{
    setText(row, checked ? QStringLiteral("true") : QStringLiteral("false"));
    // Before the fields are filled the holder holds the defaults, which must not be stored.
    if (row < 0 || row >= m_texts.size() || !m_filled || !m_trading)
        return;
    const SettingsField &field = *settings_form::fields().at(row);
    if (!field.appliesAtOnce)
        return;
    // The field read as a save reads it, and nothing of the other fields: their typed text
    // waits for Save.
    const AppSettings fromFields = settings_form::settingsFrom(m_texts, m_trading->settings());
    AppSettingsChanges change;
    std::visit([&](const auto &slot) { change.*slot.change = fromFields.*slot.member; }, field.slot);
    storeAtOnce(QPointer<QmlSettingsForm>(this), m_trading->settingsHolder(), std::move(change));
}

QCoro::Task<> QmlSettingsForm::storeAtOnce(QPointer<QmlSettingsForm> form, SettingsHolder *holder,
                                           AppSettingsChanges change)
{
    // Nobody awaits a switch: a store that fails leaves the setting in force for this run and
    // says why on the screen and in the program's output.
    try {
        co_await holder->saveChanges(std::move(change));
    } catch (const std::exception &error) {
        qWarning().noquote() << "A setting could not be stored:" << errorText(error);
        if (form)
            form->setSaveError(couldNotSave(error));
    }
}

QCoro::Task<> QmlSettingsForm::save()
{
    if (!m_trading)
        throw std::logic_error("the settings form has no holder to save to");
    const QPointer<QmlSettingsForm> self(this);
    try {
        co_await m_trading->updateSettings(settings_form::settingsFrom(m_texts, m_trading->settings()));
    } catch (const std::exception &error) {
        // The fields keep what was typed, for another try once the cause is mended.
        const QString said = couldNotSave(error);
        if (self)
            setSaveError(said);
        throw std::runtime_error(said.toStdString());
    }
    if (!self || !m_trading)
        co_return;
    setSaveError(QString());
    // What was typed may not be what was stored: a bound, a fallback or a trimmed space.
    fill();
}

QCoro::QmlTask QmlSettingsForm::qmlSave()
{
    return qml::outcomeOf(save());
}

} // namespace brevenor
