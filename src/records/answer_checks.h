// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <stdexcept>
#include <string>

// Whether an answer can be true at all, checked before it replaces the last good one. The
// backend is usually reached over plain HTTP on a local network, so a faulty backend, or anyone
// on that path, decides what its answers hold; a figure no account or market can have is refused
// with the whole answer rather than shown as data.
namespace brevenor::checks {

// The largest magnitude a price, a stop level, a lot count or an amount of money may have: a
// million million. An ounce of gold costs some thousands in the major currencies and some tens
// of millions in those with the smallest units, and no account a retail terminal holds comes
// near it either, so anything beyond is a fault, not a quote; 1e308 would otherwise be shown as
// a 300-digit profit.
inline constexpr double plausibleMagnitude = 1e12;

// An answer refused as a whole; the text names the row and says why, e.g. "ticket #7001
// appears twice". The feed's label goes in front of it where the status shows it.
class RefusedAnswer : public std::runtime_error
{
public:
    explicit RefusedAnswer(const QString &reason) : std::runtime_error(reason.toStdString()) { }
};

// `row` names the row ("ticket #7001"), or is empty for an answer that is one record.
// A price, level or amount: finite and within plausibleMagnitude either way.
void amount(const QString &row, const char *member, double value);
// A number of lots: above zero, finite and within plausibleMagnitude.
void volume(const QString &row, double value);

// "ticket #7001"; a ticket is shown as the backend counts it, a whole number.
QString ticketRow(double ticket);

// Every ticket once. `ticketOf` gives a record's ticket.
template<typename Record, typename TicketOf>
void uniqueTickets(const QList<Record> &records, TicketOf ticketOf)
{
    QSet<double> seen;
    for (const Record &record : records) {
        const double ticket = double(ticketOf(record));
        if (seen.contains(ticket))
            throw RefusedAnswer(ticketRow(ticket) + QStringLiteral(" appears twice"));
        seen.insert(ticket);
    }
}

} // namespace brevenor::checks
