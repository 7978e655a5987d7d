// Every key held while the register waits on a server, a print server or a
// device the cashier's key started: the keys drawn locked, and every key that
// still reaches the register (the keyboard's, the numeric pad's, a scanner's
// code and Enter, a touch) refused until the wait ends, so that nothing acts
// on a sale, a page or a printer the wait is working on. One hold for every
// such wait: a wait takes it when it starts and releases it in its
// completion, on every path; holds nest, and the keys come back with the last.
// A card request (gReg.gCardBusy) and a session that holds the keys
// (gComm.gSessionHoldsKeys) hold them the same way, marked by their own
// flags.
#pragma once

namespace tarvo {

// How the keys are left when a hold ends: given back (Buttons_Unlock), or
// locked still for what the completion does next (the Total key's pause).
enum class KeysAfter { Unlocked, Locked };

// Every key drawn locked, the keypad and the register keys too (Buttons_Lock's
// full level), and held until the matching Keys_Release.
void Keys_Hold();
// Ends one hold; the last gives the keys back unless `after` keeps them locked.
void Keys_Release(KeysAfter after = KeysAfter::Unlocked);
// A wait, a card request or a session holds the keys.
bool Keys_Held();

// A key or touch that reached the register while the keys are held: the
// message line says why (a session's "Communicating with the Server, Please
// Wait", any other wait's "Request In Progress, Please Wait ... "); true
// when what it typed into the entry box is to be emptied again as it comes
// up. A card request says nothing: its message line counts the wait and its
// entry box is disabled, so nothing is typed into it.
bool Keys_Refuse();

// Every key drawn locked, the keypad and the register keys too, without a
// hold (a session that holds the keys marks its own).
void AllKeys_Lock();

}  // namespace tarvo
