// The connection choice (dialog 5): the player's name, the connections with their controls, and
// the way on to the session list or back to the main menu.
#include "gui/multmenu.h"

#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "netconnection.h"
#include "netsystem.h"
#include "npinterface.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include <cstring>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

using frontEnd::record;
using frontEnd::respond;

// The providers the game offers and their texts.
struct offered {
    // Holds the address of the provider's GUID, so building this table does not depend on the
    // GUID's value being initialised already.
    const npGuid* guid;
    JXSTRING_TYPE text;
};
// This table is also the filter: listConnections drops any provider that is not in it.
const offered kOffered[] = {{&npProviderIpx, 51}, {&npProviderTcpIp, 52}, {&npProviderSerial, 54}};

constexpr JXSTRING_TYPE kTitle = 48;
constexpr JXSTRING_TYPE kNameLabel = 8;
constexpr JXSTRING_TYPE kListLabel = 49;
constexpr JXSTRING_TYPE kPorts[] = {35, 36, 37, 38};
constexpr JXSTRING_TYPE kSpeeds[] = {39, 40, 41, 42, 43};
constexpr JXSTRING_TYPE kPortLabel = 44;
constexpr JXSTRING_TYPE kSpeedLabel = 45;
constexpr JXSTRING_TYPE kAddressText = 47;
// A position in the speed list counted from 0, so the fifth text is chosen at first.
constexpr int32_t kDefaultSpeed = 4;
constexpr int32_t kAddressLength = 20;
constexpr int32_t kListSound = 202;
const oxCColour kSelection(100, 102, 210, 150);

// Null means that the game does not offer this provider.
const offered* offeredOf(const npGuid& guid) {
    for (const offered& o : kOffered)
        if (*o.guid == guid)
            return &o;
    return nullptr;
}

} // namespace

multprotocol::multprotocol(const dInfo& layout) : multmenu(layout) {
    frontEnd::setUpBackdrop(*this);
    add(new jxcTextBloo(frontEnd::titleRecord(0), getString(kTitle), frontEnd::white(2), 0,
                        jxcText::kCentredX, false));
    // Only an empty name is filled from the profile, so a name entered earlier survives reopening
    // the screen. The size passed leaves room for eight characters and the ending null.
    if (multPlayerName[0] == 0) {
        const char* profile = theJx.profile ? theJx.profile->getName() : "";
        copyText(multPlayerName, profile, kMultPlayerNameLength + 1);
    }
    nameField = new jxcEditableText(record(312, 150, 160, 16, kNameField), multPlayerName,
                                    frontEnd::gold(1),
                                    jxcEditableText::kLetters | jxcEditableText::kDigits |
                                        jxcEditableText::kSpace | jxcEditableText::kSymbols,
                                    kMultPlayerNameLength);
    nameField->setColour(frontEnd::kBlue);
    nameField->setBackground(true);
    nameField->setBackgroundColour(frontEnd::kBlue);
    nameField->setBackgroundRect(-1, -1, 108, 16);
    nameField->setLabel(frontEnd::white(1), getString(kNameLabel), 0, 96, 0, false);
    add(nameField);

    // Has to run before the list is made, because the list is built from the connectionTexts it
    // fills.
    listConnections();
    list = new jxcScrollableTextList(record(238, 202, 165, 45, kConnectionList), connectionTexts,
                                     buttonStyle, true);
    // Chooses the earlier connection again by its GUID. multConnectionIndex would not do here,
    // since it is a position in the library's list, and the rows leave out some providers and put
    // IPX first.
    if (!npIsNullGuid(multConnectionGuid))
        for (int i = 0; i < kConnections && connections[i].index >= 0; ++i)
            if (connections[i].guid == multConnectionGuid && list->list)
                list->list->setValue(i);
    list->setBackground(true);
    list->setBackgroundColour(frontEnd::kBlue);
    list->setColour(frontEnd::kBlue);
    list->setLabel(frontEnd::white(1), getString(kListLabel), 0, 0, 16, false);
    list->setSelectionColour(kSelection);
    if (list->list)
        list->list->setEventSound(kListSound, jxComponant::kGainedFocusEvent, 1);
    add(list);

    add(new jxcPlasmaButton(record(222, 392, 52, 26, frontEnd::kOkButton),
                            getString(frontEnd::kOkText), labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(record(360, 392, 64, 26, frontEnd::kBackButton),
                            getString(frontEnd::kBackText), labelStyleGold, labelStyleYellow));

    // portTexts has one place more than there are ports, and speedTexts one more than there are
    // speeds; that last null ends each list.
    for (size_t i = 0; i < std::size(kPorts); ++i)
        portTexts[i] = getString(kPorts[i]);
    portCombo = new jxcComboBox(record(340, 290, 0, 0, kPortCombo), portTexts, buttonStyle, true);
    portCombo->setValue(0);
    portCombo->setLabel(frontEnd::white(1), getString(kPortLabel), 0, 100, 0, false);
    portCombo->setColour(frontEnd::kBlue);
    add(portCombo);
    for (size_t i = 0; i < std::size(kSpeeds); ++i)
        speedTexts[i] = getString(kSpeeds[i]);
    speedCombo =
        new jxcComboBox(record(340, 320, 0, 0, kSpeedCombo), speedTexts, buttonStyle, true);
    speedCombo->setValue(kDefaultSpeed);
    speedCombo->setLabel(frontEnd::white(1), getString(kSpeedLabel), 0, 100, 0, false);
    speedCombo->setColour(frontEnd::kBlue);
    add(speedCombo);

    // The address label and field share the heights of the port and speed boxes, 290 and 320.
    // updateControls lets at most one of the two pairs respond.
    addressLabel =
        new jxcTextBloo(record(200, 290, 240, 12, kAddressLabel), getString(kAddressText),
                        frontEnd::gold(1), 1, jxcText::kNone, false);
    add(addressLabel);
    addressField = new jxcEditableText(record(190, 320, 0, 0, kAddressField), "", frontEnd::gold(1),
                                       jxcEditableText::kLetters | jxcEditableText::kDigits |
                                           jxcEditableText::kSymbols,
                                       kAddressLength);
    addressField->setColour(frontEnd::kBlue);
    addressField->setBackground(true);
    addressField->setBackgroundColour(frontEnd::kBlue);
    add(addressField);
    // Comes last because it reads the list's selection and sets all four controls, so these must
    // exist by now.
    updateControls();
}

multprotocol::~multprotocol() = default;

void multprotocol::listConnections() {
    // Resetting every entry puts its index back to -1, the mark of an empty row that selectedEntry
    // and the constructor test for.
    for (listed& entry : connections)
        entry = listed();
    netCSystem& net = networkSystem();
    int n = 0;
    // Without a working network system the list is simply left empty.
    if (net.isInitialized() && net.enumerateConnections() == npOk) {
        for (int i = 0; i < net.getNumConnections() && n < kConnections; ++i) {
            const netCConnection* c = net.getConnectionInfo(i);
            const offered* o = c ? offeredOf(c->getGuid()) : nullptr;
            if (!o)
                continue;
            connections[n].text = getString(o->text);
            connections[n].guid = c->getGuid();
            // Keeps the library's own index, which differs from n as soon as a provider has been
            // skipped; later calls to the library need this one.
            connections[n].index = i;
            ++n;
        }
    }
    // IPX, when it is offered, is the first entry.
    for (int i = 1; i < n; ++i) {
        if (connections[i].guid == npProviderIpx) {
            // With serial, TCP/IP and IPX found in that order, the list becomes IPX, TCP/IP,
            // serial. Whole entries are exchanged, so each text keeps its GUID and index.
            std::swap(connections[0], connections[i]);
            break;
        }
    }
    // Set only after the exchange, since the pointers refer to the entries' strings. The loop runs
    // one past the last entry, so the texts end in null even with all ten rows used.
    for (int i = 0; i <= kConnections; ++i)
        connectionTexts[i] = i < n ? connections[i].text.c_str() : nullptr;
}

int32_t multprotocol::selectedEntry() const {
    // Gives -1 when there is no list, when nothing is selected or when the selected row is empty,
    // so callers need only test for a negative row.
    const int32_t row = list && list->list ? list->list->selected : -1;
    return row >= 0 && row < kConnections && connections[row].index >= 0 ? row : -1;
}

void multprotocol::updateControls() {
    const int32_t row = selectedEntry();
    // The row is tested first, so -1 never reaches the array; without a choice both flags are
    // false and all four controls stop responding.
    const bool serial = row >= 0 && connections[row].guid == npProviderSerial;
    const bool internet = row >= 0 && connections[row].guid == npProviderTcpIp;
    respond(portCombo, serial);
    respond(speedCombo, serial);
    respond(addressLabel, internet);
    respond(addressField, internet);
}

bool multprotocol::chooseConnection(const listed& entry) {
    netCSystem& net = networkSystem();
    // Nothing is stored or set unless the library still knows the entry and accepts it as the
    // current connection.
    if (!net.getConnectionInfo(entry.index) || !net.setCurrentConnection(entry.index))
        return false;
    multConnectionGuid = entry.guid;
    // The boxes count from 0 and the parameters from 1: the first port is passed as 1 and the
    // default speed, row 4, as 5.
    if (entry.guid == npProviderSerial)
        net.setSerialParams(portCombo->getValue() + 1, speedCombo->getValue() + 1);
    if (entry.guid == npProviderTcpIp) {
        // One place more than the field's longest text, for the ending null.
        char address[kAddressLength + 1] = {};
        copyText(address, addressField->getText(), sizeof address);
        // An empty field holds one space: no address, the local network is searched.
        if (std::strcmp(address, " ") == 0)
            address[0] = 0;
        net.setInternetParams(address);
    }
    multConnectionIndex = entry.index;
    // A provider the network stand-in cannot open (IPX, the serial link) is refused here, so
    // that the player can choose again.
    std::vector<uint8_t> address;
    if (net.createServiceProviderAddress(nullptr, address) != npOk)
        return false;
    // Used only for this test: the probe ends with the function, and just its result is returned.
    npInterface probe;
    return probe.initializeConnection(address.data(), uint32_t(address.size())) == npOk;
}

int32_t multprotocol::command(int32_t message, jxComponant* componant, int32_t key,
                              int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0;
    // A press only gives focus; the actions below wait for the release.
    if (message == kPress && left && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message == kTimer)
        return kNothing;
    // A character sent to the Back button is handled as a release from here on, so it reaches the
    // same code as the mouse.
    if (message == kCharacter && id == frontEnd::kBackButton)
        message = kRelease;
    // Past this point the message is a release and componant is not null, which the branches below
    // rely on.
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);

    if (id == kConnectionList && left) {
        componant->lostFocus(kPointer, 0);
        // Runs after the list has handled the release, so the controls follow the row now
        // selected.
        updateControls();
        return kNothing;
    }
    if (id == frontEnd::kOkButton && left) {
        // The name is taken over before the connection is checked, so it is kept even when the
        // connection is refused.
        copyText(multPlayerName, nameField->getText(), kMultPlayerNameSize);
        const int32_t row = selectedEntry();
        // With no connection chosen the session list is not opened, and the release gets the
        // default handling.
        if (row < 0) {
            componant->lostFocus(kPointer, 0);
            return SecondaryCommandProc(message, componant, key, buttons);
        }
        if (!networkSystem().getConnectionInfo(connections[row].index)) {
            componant->lostFocus(kPointer, 0);
            return kClose;
        }
        // Returning kNothing leaves the screen open, so another connection can be picked.
        if (!chooseConnection(connections[row])) {
            componant->lostFocus(kPointer, 0);
            return kNothing;
        }
        componant->lostFocus(kPointer, 0);
        // The session list opens only after chooseConnection has set the current connection and
        // its index, which refreshSessions reads.
        theObjectDialog.closeAnimated(kDialogId);
        theObjectDialog.openDialog(kSessionList, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    }
    if (id == frontEnd::kBackButton && left) {
        netCSystem& net = networkSystem();
        // Leaving for the main menu shuts the network system down, but only if it was started.
        if (net.isInitialized()) {
            net.destroy();
            networkGame = !networkGame;
        }
        componant->lostFocus(kPointer, 0);
        theObjectDialog.closeAnimated(kDialogId);
        theObjectDialog.openDialog(kMainMenu, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    }
    // Any other component released with the left button gives up its focus before the default
    // handling.
    if (left)
        componant->lostFocus(kPointer, 0);
    return SecondaryCommandProc(message, componant, key, buttons);
}

namespace {

// The whole screen, from the dialog manager's factory.
jxcMenu* makeProtocolScreen(int32_t) {
    return new multprotocol(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// Registers the factory during static initialisation, so the dialog manager can create this screen
// by its number; the variable itself is not read here.
[[maybe_unused]] const objectDialog::dialogMaker registeredProtocolScreen =
    objectDialog::registerDialog(multprotocol::kDialogId, makeProtocolScreen);

} // namespace
