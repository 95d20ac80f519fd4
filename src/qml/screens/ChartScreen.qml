// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Brevenor

// The candlestick chart of the configured instrument with its two moving averages, a legend,
// and the raw indicator values behind the current signal. Everything comes from the trading
// holder; pulling the list down (or F5) runs a refresh.
Rectangle {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property bool hasCandles: TradingProvider.candles.count > 0
    readonly property bool hasIndicators: TradingProvider.indicators.count > 0
    // Dimmed like the cards beside them while the analysis has not loaded for a while.
    readonly property bool indicatorsMuted: TradingProvider.staleness.analysis !== ""

    objectName: "chartScreen"
    color: screen.theme.background

    RefreshKey {
        enabled: screen.visible
        onActivated: list.startRefresh()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: qsTr("%1 Chart").arg(TradingProvider.symbol)
        }

        RefreshableList {
            id: list

            objectName: "chartList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The list's end must not touch the navigation bar.
            bottomMargin: 16
            onRefreshRequested: list.track(TradingProvider.qmlRefresh())

            // The chart and the indicator card's title lead, as a row of their own, and the
            // card's rows follow: only the rows in sight are made.
            model: ConcatenatedListModel {
                parts: [lead, TradingProvider.indicators]
            }

            ListModel {
                id: lead

                ListElement {
                    lead: true
                }
            }

            delegate: DelegateChooser {
                role: "part"

                DelegateChoice {
                    roleValue: 0

                    ColumnLayout {
                        width: list.width
                        spacing: 0

                        Card {
                            objectName: "chartCard"
                            groupName: qsTr("Price chart")
                            Layout.fillWidth: true
                            Layout.margins: 16
                            Layout.bottomMargin: 0
                            padding: 12
                            updatedText: TradingProvider.staleness.candles

                            Item {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                implicitHeight: 280

                                // It names and describes itself to assistive technology.
                                CandlestickChart {
                                    id: chart

                                    objectName: "candlestickChart"
                                    anchors.fill: parent
                                    visible: screen.hasCandles
                                    candles: TradingProvider.candles
                                }

                                AppLabel {
                                    objectName: "chartEmptyMessage"
                                    anchors.fill: parent
                                    anchors.margins: 20
                                    visible: !screen.hasCandles
                                    text: TradingProvider.candlesFailed
                                          ? qsTr("Candle history could not load: ") + TradingProvider.candlesError
                                          : qsTr("No candle data yet. Check that the selected symbol is enabled in MT5 Market Watch.")
                                    color: screen.theme.mutedGrey
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }

                        ChartLegend {
                            objectName: "chartLegend"
                            entries: chart.legend
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 8
                        }

                        // The indicator card's top, with its title and, while the analysis has
                        // not loaded for a while, when it last did.
                        CardSlice {
                            objectName: "indicatorCard"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 16
                            implicitHeight: indicatorTitle.implicitHeight + 26
                            visible: screen.hasIndicators
                            edge: CardSlice.Top
                            muted: screen.indicatorsMuted

                            TitleLabel {
                                id: indicatorTitle

                                x: 16
                                y: 16
                                width: parent.width - 32 - (indicatorUpdated.visible ? indicatorUpdated.width + 12 : 0)
                                text: qsTr("Indicator values")
                                font.weight: 600
                                color: screen.theme.text
                            }

                            // On the title's line, inside the card's padding.
                            AppLabel {
                                id: indicatorUpdated

                                objectName: "updatedMark"
                                anchors.verticalCenter: indicatorTitle.verticalCenter
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                visible: text !== ""
                                text: TradingProvider.staleness.analysis
                                color: screen.theme.mutedGrey
                                font.pixelSize: ThemeProvider.typeScale.caption
                            }
                        }
                    }
                }

                DelegateChoice {
                    roleValue: 1

                    // Anchored rather than laid out: a value can grow longer on any refresh, and
                    // a row layout kept the width of the old one.
                    CardSlice {
                        id: row

                        required property string name
                        required property string text
                        required property bool isNull
                        required property int index

                        // The last row closes the card, with the card's padding below it.
                        readonly property bool isLast: row.index === list.count - 1

                        // Numbered from 0 below the leading row.
                        objectName: "indicatorRow_" + (row.index - 1)
                        x: 16
                        width: list.width - 32
                        implicitHeight: Math.max(nameLabel.implicitHeight, valueLabel.implicitHeight)
                                        + (row.isLast ? 22 : 6)
                        edge: row.isLast ? CardSlice.Bottom : CardSlice.Middle
                        muted: screen.indicatorsMuted
                        // Name and value read as one: "sma_20 2603.06".
                        Accessible.role: Accessible.StaticText
                        Accessible.name: nameLabel.text + " " + valueLabel.text

                        AppLabel {
                            id: nameLabel

                            objectName: "indicatorName"
                            anchors.left: parent.left
                            anchors.right: valueLabel.left
                            anchors.leftMargin: 16
                            anchors.rightMargin: 12
                            y: 3
                            text: row.name
                            color: screen.theme.mutedGrey
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        // A value is never cut: a long one wraps within its share of the row.
                        AppLabel {
                            id: valueLabel

                            objectName: "indicatorValue"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            y: 3
                            width: Math.min(valueLabel.implicitWidth, (row.width - 32) * 0.6)
                            text: row.isNull ? "—" : row.text
                            color: screen.theme.text
                            horizontalAlignment: Text.AlignRight
                            wrapMode: Text.WrapAnywhere
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
