#pragma once
// Registers the team and progression screens and popups with the shell (TeamManager,
// UpgradeChar, HelpChar, Shop, CardManager, ShirtManager) and binds the widgets the shell makes
// through its links: the flying reward icons and the card faces; and the match's character
// labels, whose cards are piece forms.
void registerTeamScreens();
