// Bringing the register into a known state: nobody logged in and the login
// prompt open (Register_Reset), a new and empty sale for the logged-in
// cashier (Sale_Start) with its per-sale counters and tax state
// (SaleCounters_Reset, Tax_SetDefaults), the price checker logging itself in
// (Login_Automatic), the locking and unlocking of the keys, the receipt
// columns emptied, and the entry box set up when the window loads.
#pragma once

#include <functional>

#include "sale/sale_state.h"

namespace tarvo {

class Sale;

// The entry box at the window's load: empty, typed as "*", 300 characters at most.
void DEA_Initialize();

// Nobody logged in: keys locked at level 0, the greeting shown, the login
// code asked (gPromptState 2); the price-checker home mode (27) logs itself in.
// `sale` is left without lines.
void Register_Reset(Sale& sale);

// A new, empty sale: every line and tender slot cleared, the default client
// attached, the keys unlocked, the register back in its home mode (unless
// in Training, Price Checker or Stock Count), a pending scheduled send run.
// `sale` is the one started afresh.
void Sale_Start(Sale& sale);

// The per-sale counters: nothing paid, no lines, no sale discount, no manual
// price, the default taxes, the card address and zip emptied.
void SaleCounters_Reset(Sale& sale);

// Tax status 0, no exemption, the configured default rates (settings 305,
// 315, 325) in `sale`.
void Tax_SetDefaults(SaleState& sale);

// Cashier 1 logged in without a code, today's business date, and a sale
// started in the home mode. With an empty cashier table the register stays
// at the login prompt with "No Cashier Information Available for This Terminal".
void Login_Automatic(Sale& sale);

// Disables the keys. The level is gReg.gEnteredAmount: exactly 1 also locks
// the register keys (Block, Erase, Quantity, Enter) and the keypad; 0 leaves
// the keypad, Erase and Enter usable and enables Clock In/Out, so that
// somebody not logged in can type a code and clock in or out.
void Buttons_Lock();

// Enables every soft key, BOp, BDep, BSys and BReg key whose trimmed caption
// is not empty (the others are disabled), the whole keypad, the receipt
// scroll keys and the Payment key. The Total key is Total_Activate's. While a
// session or a wait holds the keys (sale/key_hold.h) they stay locked: the
// last to end gives them back.
void Buttons_Unlock();

// The restart a session asked for (new masters or settings, which only a
// start reads): at once when no sale is open and no session runs; otherwise
// it waits (gComm.gRestartPending) with the new files announced on the
// message line, and happens when the sale ends (Sale_Start) or, failing
// that, at the next quiet tick of the communication timer. "No sale open":
// the register is not busy with `sale` (Register_Busy).
void Restart_WhenNoSale(const SaleState& sale);
// The restart that waits, now if no sale is open (`sale`) and no session runs.
void Restart_IfPending(const SaleState& sale);

// The register is busy: its sale has lines, or an entry page or the search
// form is open. No scheduled session starts then.
bool Register_Busy(const SaleState& sale);

// The loading of downloaded files that changes what a sale uses (handed the
// register's sale, whose salesperson a new file finds again): now when the
// register is not busy, else it waits (gComm.gDownloadsWaiting, after any
// loading already waiting) until the sale ends (Sale_Start) or the
// communication timer finds the register idle.
void Downloads_LoadWhenNoSale(std::function<void(Sale& sale)> load);
// The loading that waited, if any, now, for `sale`, the register's.
void Downloads_LoadWaiting(Sale& sale);

// Empties the seven rows of the receipt grid's cells and the total cell.
void Receipt_ClearColumns();

}  // namespace tarvo
