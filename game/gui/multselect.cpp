// The session list (dialog 46): the sessions of the chosen connection beside their players, and
// the ways to host, join, refresh or go back.
#include "gui/multselect.h"

#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "ingame/ingamemessage.h"
#include "netconnection.h"
#include "netsession.h"
#include "netsystem.h"
#include "netversion.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/wininit.h"

#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

namespace {

using frontEnd::record;

// Builds and runs the dialog in which a player hosts or joins a network session.
// refreshSessionList is its centre: it notes the chosen session's GUID, drops both lists, has the
// line arrays refilled and builds new lists over them, so that a row and its entry in sessionSlots
// belong together. command sends button releases to host, join, Refresh or Back. host and join
// need a session before they close this dialog, and they leave returnDialogId, gameType and
// multIsHost as shared state for the lobby. join runs frames while it waits, so it checks that the
// dialog still stands before it uses members again.
constexpr JXSTRING_TYPE kTitle = 77;
constexpr JXSTRING_TYPE kSessionsLabel = 3;
constexpr JXSTRING_TYPE kPlayersLabel = 4;
constexpr JXSTRING_TYPE kHostText = 12;
constexpr JXSTRING_TYPE kJoinText = 13;
constexpr JXSTRING_TYPE kRefreshText = 578;
constexpr JXSTRING_TYPE kNoSetupText = 739;
constexpr const char* kGameName = "My Game";
constexpr int32_t kHostedPlayers = 2;
constexpr int32_t kSelectionSlots = 8;
// The lobby takes gameType 0 for a skirmish on one machine. The value 2 lets its networked() be
// true and makes its startGame copy the players' names and colours.
constexpr int32_t kSkirmishKind = 2;

uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

// Hands back a list that is not yet added: the caller adds it or, if the menu refuses it, deletes
// it. colours must hold at least count entries, one for each line.
jxcTextListColour* makeList(float x, float w, uint16_t id, const char* const* lines,
                            const oxCColour* colours, int32_t count, bool selectable,
                            JXSTRING_TYPE label) {
    auto* list = new jxcTextListColour(record(x, 126, w, 224, id), lines, buttonStyle, selectable);
    list->setLabel(frontEnd::white(1), getString(label), 0, 0, 16, false);
    list->setBackground(true);
    list->setBackgroundColour(frontEnd::kBlue);
    // The outline keeps the list's whole size: the list itself shrinks to its lines.
    list->setBackgroundRect(-2, -2, int32_t(w), 224);
    for (int32_t i = 0; i < count; ++i)
        list->setLineColour(colours[i], i);
    return list;
}

} // namespace

multselect::multselect(const dInfo& layout) : multmenu(layout) {
    frontEnd::setUpBackdrop(*this);
    selectedMapLevel = 0;
    title = new jxcTextBloo(frontEnd::titleRecord(0), getString(kTitle), frontEnd::gold(2), 0,
                            jxcText::kCentredX, false);
    add(title);
    netCSystem& net = networkSystem();
    // initNewGame needs a running network; without one the dialog still opens, but with no version
    // text.
    if (net.isInitialized())
        net.initNewGame();
    refreshSessionList();

    add(new jxcPlasmaButton(record(424, 392, 64, 26, frontEnd::kBackButton),
                            getString(frontEnd::kBackText), labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(record(150, 392, 64, 26, kRefreshButton), getString(kRefreshText),
                            labelStyleGold, labelStyleYellow));
    hostButton = new jxcPlasmaButton(record(240, 392, 64, 26, kHostButton), getString(kHostText),
                                     labelStyleGold, labelStyleYellow);
    add(hostButton);
    joinButton = new jxcPlasmaButton(record(332, 392, 64, 26, kJoinButton), getString(kJoinText),
                                     labelStyleGold, labelStyleYellow);
    add(joinButton);

    if (net.isInitialized()) {
        const netCVersion version = netCSystem::getVersion();
        char text[32];
        std::snprintf(text, sizeof text, "jxnet V%i.%i", version.getMajor(), version.getMinor());
        add(new jxcTextTest(record(550, 16, 100, 12, 0), text, frontEnd::white(1), 0,
                            jxcText::kNone, true));
    }
}

multselect::~multselect() = default;

void multselect::removeLists() {
    if (sessionList)
        del(sessionList, true);
    if (playerList)
        del(playerList, true);
    // Cleared because selectedSession and refreshSessionList take a null pointer to mean that
    // there is no list.
    sessionList = nullptr;
    playerList = nullptr;
}

// The row is an index into sessionSlots, whose entries run beside the lines. No list, no choice
// (-1) or a row past the last line gives the null GUID.
npGuid multselect::selectedSession() const {
    const int32_t row = sessionList ? sessionList->selected : -1;
    if (row < 0 || row >= sessionLineCount)
        return npGuid();
    return sessionSlots[row];
}

void multselect::refreshSessionList() {
    // The choice is read first, since it hangs on the old list's row and the old sessionSlots, and
    // both are gone after the next two calls.
    npGuid keep = selectedSession();
    removeLists();
    refreshSessions(keep);
    sessionList = makeList(120, 246, kSessionListId, sessionLines, sessionColours, sessionLineCount,
                           true, kSessionsLabel);
    if (add(sessionList) < 0) {
        delete sessionList;
        sessionList = nullptr;
    }
    playerList = makeList(365, 160, kPlayerListId, playerLines, playerColours, playerLineCount,
                          false, kPlayersLabel);
    if (add(playerList) < 0) {
        delete playerList;
        playerList = nullptr;
    }
    if (!sessionList)
        return;
    sessionList->selected = -1;
    if (npIsNullGuid(keep))
        return;
    // The choice follows the GUID and not the row: a session that stood on row 3 and now stands on
    // row 1 gets row 1 selected. If it is no longer listed, the selection stays at -1.
    for (int32_t i = 0; i < sessionLineCount; ++i)
        if (sessionSlots[i] == keep) {
            sessionList->selected = i;
            break;
        }
}

bool multselect::canJoin() const {
    const npGuid guid = selectedSession();
    if (npIsNullGuid(guid))
        return false;
    const netCSession* s = networkSystem().getSessionInfo(guid);
    // A limit of 0 counts as no limit. With a limit of 2, one player in the session leaves room
    // and two do not.
    return s && (s->getMaxPlayers() == 0 || s->getCurrentPlayers() < s->getMaxPlayers());
}

void multselect::draw(int32_t layer) {
    if (joinButton) {
        // Asked again at each draw, because the player counts can change without a command
        // reaching this dialog. The other bits of state are left alone.
        if (canJoin())
            joinButton->state &= ~jxComponant::kDisabled;
        else
            joinButton->state |= jxComponant::kDisabled;
    }
    jxcMenu::draw(layer);
}

int32_t multselect::host(jxComponant* button) {
    button->lostFocus(kPointer, 0);
    // The lobby's Back button opens the dialog named here.
    returnDialogId = kDialogId;
    nextDialogId = 19;
    netCSystem& net = networkSystem();
    const netCConnection* connection = net.getConnectionInfo(multConnectionIndex);
    if (!connection)
        return kNothing;
    // The session's own GUID comes from the network; the provider's stands in the description
    // only until then.
    netCSession settings(connection->getGuid(), kGameName);
    // The table is built for the same player count that the session gets as its limit, and its
    // first map is the one the session starts with.
    buildMapTable(kHostedPlayers);
    settings.setMaxPlayers(kHostedPlayers);
    if (mapTableCount() > 0)
        settings.setMapName(mapTable[0].fileName.c_str());
    // An interface that is already there is used again. If this step or hosting fails, the dialog
    // stays open, as nothing has been closed yet.
    if (!net.getInterface() && net.createInterface() != npOk)
        return kNothing;
    if (net.hostSession(multPlayerName, &settings) != npOk)
        return kNothing;
    gameType = kSkirmishKind;
    multIsHost = true;
    theObjectDialog.closeAnimated(kDialogId);
    theObjectDialog.openDialog(kLobby, 0, frontEnd::kOpenDrawn, false);
    return kClose;
}

bool multselect::awaitSetup(const npGuid& guid) {
    netCSystem& net = networkSystem();
    if (netCSession* s = net.getSessionInfo(guid))
        s->isUpdated();
    const int64_t start = netCSystem::steadyMs();
    // Set one period back so that the first pass asks at once: with start at 1000, asked is 750,
    // and 1000 - 750 reaches the 250 ms.
    int64_t asked = start - kSetupRequestMs;
    jxcMenu* const self = this;
    // tick can run commands that close this dialog or put another in its place, so the slot is
    // compared with this one before each pass. The session is looked up anew in each pass for the
    // same reason: it may have gone in the meantime.
    while (theObjectDialog.menus[kDialogId] == self) {
        netCSession* s = net.getSessionInfo(guid);
        if (!s)
            return false;
        // Tested before the time limit, so a set-up that came in during the last frame still
        // counts.
        if (s->isUpdated())
            return true;
        const int64_t now = netCSystem::steadyMs();
        if (now - start >= kSetupWaitMs)
            return false;
        if (now - asked >= kSetupRequestMs) {
            net.requestSetup();
            asked = now;
        }
        // Frames and window events go on meanwhile; a quit request ends the wait.
        if (theWininit.takeWaitingMessages())
            return false;
        theJx.tick();
    }
    return false;
}

int32_t multselect::join(jxComponant* button) {
    button->lostFocus(kPointer, 0);
    // Copied before the network calls, since the wait further down runs frames in which the lists
    // may change.
    const npGuid guid = selectedSession();
    if (!sessionList || sessionList->selected < 0)
        return kNothing;
    netCSystem& net = networkSystem();
    jxcMenu* const self = this;
    if (!npIsNullGuid(guid) && net.joinSession(guid, multPlayerName) == npOk) {
        const npGuid joined = net.getCurrentSession();
        if (awaitSetup(joined)) {
            // awaitSetup gives true right after it has found this session, with no frame in
            // between, so the lookup finds it again.
            const netCSession* s = net.getSessionInfo(joined);
            buildMapTable(int32_t(s->getMaxPlayers()));
            selectedMapLevel = 0;
            // Looks for the host's map by file name. If this machine does not have it,
            // selectedMapLevel stays 0; the lobby's applySetup searches again and compares the CRC
            // too.
            for (int32_t i = 0; i < mapTableCount(); ++i)
                if (mapTable[i].fileName == s->getMapName()) {
                    selectedMapLevel = mapTable[i].levelIndex;
                    break;
                }
            returnDialogId = kDialogId;
            nextDialogId = 19;
            gameType = kSkirmishKind;
            multIsHost = false;
            theObjectDialog.closeAnimated(kDialogId);
            theObjectDialog.openDialog(kLobby, 0, frontEnd::kOpenDrawn, false);
            return kClose;
        }
        // A host that never sent its set-up: leave its session, say so and list again.
        net.closeMe();
        // The wait may have ended because the dialog went away; its members must not be used then.
        // The same question comes again after the message box.
        if (theObjectDialog.menus[kDialogId] != self)
            return kNothing;
        ingameMessage::ask("Jx", getString(kNoSetupText), getString(frontEnd::kOkText), nullptr,
                           nullptr);
        if (theObjectDialog.menus[kDialogId] != self)
            return kNothing;
    }
    if (sessionList)
        sessionList->selected = -1;
    refreshSessionList();
    return kNothing;
}

int32_t multselect::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    if (message == kPress && left && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message == kTimer)
        return kNothing;
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    const uint16_t id = idOf(componant);
    if (id == kRefreshButton) {
        // Replaces the two lists but not the button, so componant can still be passed on
        // afterwards.
        refreshSessionList();
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    if (!left)
        return SecondaryCommandProc(message, componant, key, buttons);
    switch (id) {
    case kHostButton: {
        const int32_t result = host(componant);
        return result == kClose ? result : SecondaryCommandProc(message, componant, key, buttons);
    }
    case kJoinButton:
        // Returned as it is, unlike host's result: the dialog and its button may be gone after
        // join's wait, so componant must not be handed on.
        return join(componant);
    case kSessionListId:
        componant->lostFocus(kPointer, 0);
        return kNothing;
    case frontEnd::kBackButton: {
        netCSystem& net = networkSystem();
        // Shuts the network down and sets it up anew, so the connection choice starts without the
        // old connection.
        net.destroy();
        net.create(kSelectionSlots);
        componant->lostFocus(kPointer, 0);
        theObjectDialog.closeAnimated(kDialogId);
        theObjectDialog.openDialog(kConnectionChoice, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    }
    default:
        return SecondaryCommandProc(message, componant, key, buttons);
    }
}

namespace {

jxcMenu* makeSessionList(int32_t) {
    return new multselect(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// Registration is the side effect of this variable's initialiser, which runs at program start;
// nothing reads the variable.
[[maybe_unused]] const objectDialog::dialogMaker registeredSessionList =
    objectDialog::registerDialog(multselect::kDialogId, makeSessionList);

} // namespace
