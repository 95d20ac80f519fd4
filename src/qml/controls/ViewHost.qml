// SPDX-License-Identifier: MIT
import QtQuick

// Shows one view made from `component` and replaces it, discarding the old view and its state,
// whenever `component` changes to another one. It stands in for a Loader because Qt 6.4's Loader
// refuses components that are bound to their file (pragma ComponentBehavior: Bound).
FocusScope {
    id: host

    property Component component: null
    property Item item: null

    function rebuildView(): void {
        if (host.item) {
            host.item.visible = false;
            host.item.destroy();
        }
        host.item = host.component ? host.component.createObject(host) : null;
        if (host.item) {
            host.item.anchors.fill = host;
            host.item.focus = true;
        }
    }

    onComponentChanged: host.rebuildView()
    Component.onCompleted: host.rebuildView()
}
