// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Brevenor

// The candlestick chart of the configured instrument with its two moving averages, a legend,
// and the raw indicator values behind the current signal. Everything comes from the trading
// holder; pulling the list down (or F5) runs a refresh.
Rectangle {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property bool hasCandles: TradingProvider.candles.count > 0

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
            onRefreshRequested: list.track(TradingProvider.qmlRefresh())

            model: ObjectModel {
                ColumnLayout {
                    width: list.width
                    spacing: 0

                    Card {
                        objectName: "chartCard"
                        groupName: qsTr("Price chart")
                        Layout.fillWidth: true
                        Layout.margins: 14
                        Layout.bottomMargin: 0
                        padding: 12
                        updatedText: TradingProvider.staleness.candles

                        Item {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            implicitHeight: 280

                            // It names and describes itself to assistive technology.
                            CandlestickChart {
                                objectName: "candlestickChart"
                                anchors.fill: parent
                                visible: screen.hasCandles
                                candles: TradingProvider.candles
                                fastPeriod: 20
                                slowPeriod: 50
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
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 8
                    }

                    Card {
                        objectName: "indicatorCard"
                        groupName: qsTr("Indicator values")
                        updatedText: TradingProvider.staleness.analysis
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 14
                        visible: TradingProvider.indicators.count > 0
                        padding: 16

                        ColumnLayout {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 0

                            TitleLabel {
                                Layout.bottomMargin: 10
                                text: qsTr("Indicator values")
                                font.weight: 600
                                color: screen.theme.text
                            }

                            Repeater {
                                model: TradingProvider.indicators

                                // Anchored rather than laid out: a value can grow longer on
                                // any refresh, and a row layout kept the width of the old one.
                                delegate: Item {
                                    id: row

                                    required property string name
                                    required property string text
                                    required property bool isNull
                                    required property int index

                                    objectName: "indicatorRow_" + row.index
                                    Layout.fillWidth: true
                                    Layout.topMargin: 3
                                    Layout.bottomMargin: 3
                                    implicitHeight: Math.max(nameLabel.implicitHeight, valueLabel.implicitHeight)
                                    // Name and value read as one: "sma_20 2603.06".
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: nameLabel.text + " " + valueLabel.text

                                    AppLabel {
                                        id: nameLabel

                                        objectName: "indicatorName"
                                        anchors.left: parent.left
                                        anchors.right: valueLabel.left
                                        anchors.rightMargin: 12
                                        text: row.name
                                        color: screen.theme.mutedGrey
                                        elide: Text.ElideRight
                                        Accessible.ignored: true
                                    }
                                    // A value is never cut: a long one wraps within its share
                                    // of the row instead.
                                    AppLabel {
                                        id: valueLabel

                                        objectName: "indicatorValue"
                                        anchors.right: parent.right
                                        width: Math.min(valueLabel.implicitWidth, row.width * 0.6)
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

                    // The list's end must not touch the navigation bar.
                    Item {
                        implicitHeight: 14
                    }
                }
            }
        }
    }
}
