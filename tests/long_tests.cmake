# The time limit (and cost, the order ctest starts them in) of each long
# test (label `long`, see CMakeLists.txt), read
# by ctest after the discovered tests. Each is at least three times the
# longest the test took on a shared 8-core machine at a load average of
# 16-30 (the measured seconds are in the comments), so a loaded machine does
# not turn a sound run red; every other test keeps the limit
# ctest is given (`--timeout`). The tests of the real binary have theirs in
# CMakeLists.txt.
set(_tarvo_long_test_limits
  # The whole-session sweeps (40-100 s and 35 s).
  "CrashSweepTest.ASessionKilledAtAnyWriteStillSendsEveryInvoiceOnce" 420
  "CrashSweepTest.ADownloadKilledAtAnyWriteLeavesEachFileWholeAndTheNextSessionFinishes" 240
  # A start after new masters (15 s) and a price change (3 s).
  "StartSweepTest.AStartKilledAtAnyWriteLeavesNothingHalfBuiltForTheNext" 120
  "StartSweepTest.APriceChangeKilledAtAnyWriteLeavesTheMasterWholeAndTheWorkingFileAgreeing" 60
  # The sessions' seeded campaign, CI's 20 cases (25-35 s).
  "SessionCampaignTest.EveryRecordOnceAndNothingLeftWhateverTheServerAndTheStopsDo" 180
  # The web-shop replay, fresh and resumed (6.7 s).
  "CrashSweepTest.AWebOrderReplayCutAtAnyWriteNeverSendsARequestTwice" 60
  # Kills right after each rename, the file taken before the next session (1.4 s).
  "CrashSweepTest.ASessionKilledAfterARenameWhoseFileWasTakenIsSettledByTheNext" 30
  # The writers of one document or file (0.3-2.5 s each).
  "CrashSweepTest.TheCommandFileKilledAtAnyWriteHoldsTheOldCommandOrTheNew" 30
  "CrashSweepTest.TheOutboxKilledAtAnyWriteHoldsTheStateBeforeOrAfter" 30
  "CrashSweepTest.ANewDialUpEntryKilledAtAnyWriteLeavesTheOldEntryOrTheNew" 30
  "CrashSweepTest.TheTerminalNumberKeptAtAnyWriteLeavesTarvoIniWholeOldOrNew" 30
  "CrashSweepTest.TwoRegistersStartedOnOneFolderSaveAsOneAndLoseNothing" 30
  "CrashSweepTest.ASaleKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.TheFirstSaleOnEmptyFilesKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.ATrainingSaleKilledAtAnyWriteIsNeverCounted" 30
  "CrashSweepTest.AnOpeningAmountKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.AnOrderKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.AStockAdjustmentKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.APurchaseKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.AStockCountLineKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.ANewClientKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.TheFirstNewClientKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CrashSweepTest.ANewProductKilledAtAnyWriteIsWhollyThereOrNot" 30
  "CardRequestCrashTest.ARequestKilledAtAnyCallIsWhollyThereOrNotAndTheNextStartClearsIt" 30
  # The demo store end to end in the real window (0.4-4.5 s each).
  "DemoStoreE2ETest.SaleRefundAndSuspendedSaleThroughTheKeysLeaveTheirRecords" 60
  "DemoStoreE2ETest.ChangeTerminalShowsTheTerminalFormAndExitReturnsToTheRegister" 60
  "DemoCardTest.SwipedCardIsApprovedAndItsSlipPrintedMasked" 60
  "DemoWindowTest.ABackOfficeSessionDuringAnOutageSaysSoAndTheRegisterGoesOn" 60
  "DepositE2ETest.ADepositIsSavedAndItsTicketShowsOnTheScreen" 60
  "DocumentsE2ETest.APurchaseFromAVendorWithCostsIsSavedAndPrinted" 60
  "DocumentsE2ETest.LeavingTheVendorListOrTheHeaderPageCancelsThePurchase" 60
  "DocumentsE2ETest.AStockOutWithItsReasonIsSavedAndPrinted" 60
  "DocumentsE2ETest.ACustomerOrderWithADepositIsSavedAndPrinted" 60
  # The real program ended during a held session, started again and its next
  # session awaited: two of the schedule's minute ticks (70-130 s).
  "Holds/QuitDuringSessionTest.TheRealProgramEndsAtOnceAndTheNextStartSendsEachInvoiceOnce/SilentServer" 480
  "Holds/QuitDuringSessionTest.TheRealProgramEndsAtOnceAndTheNextStartSendsEachInvoiceOnce/TrickledMaster" 480
  # The window closed during a held session (5-10 s).
  "Holds/QuitDuringSessionTest.TheWindowsCloseStopsTheSessionAndTheWorkersBeforeTheFilesClose/SilentServer" 60
  "Holds/QuitDuringSessionTest.TheWindowsCloseStopsTheSessionAndTheWorkersBeforeTheFilesClose/TrickledMaster" 60
  # The real program ended during a held Internet check, then started again:
  # one of the schedule's minute ticks.
  "QuitDuringSessionTest.TheRealProgramEndsAtOnceDuringAnInternetCheckThatNeverAnswers" 300
  # The window closed during a held request of the register's worker, then
  # the next start (10-20 s).
  "Requests/QuitDuringRequestTest.TheWindowsCloseEndsTheRequestAtOnceAndTheNextStartFindsNothingHalfDone/ServerTest" 120
  "Requests/QuitDuringRequestTest.TheWindowsCloseEndsTheRequestAtOnceAndTheNextStartFindsNothingHalfDone/PriceChange" 120
  # The card terminal's address: its two writers swept, and a kill during a
  # held session.
  "CrashSweepTest.ATerminalAddressKilledAtAnyWriteIsTheOldOrTheNewAndOnceSavedKept" 60
  "CrashSweepTest.AnAddressTypedDuringAHeldSessionOutlivesAKillAndTheNextStartTestsIt" 60
  # A session killed around its first MKD, then the next session, four times
  # (0.5-0.9 s).
  "CrashSweepTest.TheLockASessionKilledAfterItsMkdLeftIsGoneAfterTheNextSession" 30
  # Twenty-one sessions killed at their lock removals and as many run whole,
  # then a clean session each (16 s).
  "CrashSweepTest.LockRemovalsConfirmedBeforeAStopAreNotDoneAgain" 60
)
list(LENGTH _tarvo_long_test_limits _tarvo_n)
math(EXPR _tarvo_last "${_tarvo_n} - 1")
foreach(_tarvo_i RANGE 0 ${_tarvo_last} 2)
  math(EXPR _tarvo_j "${_tarvo_i} + 1")
  list(GET _tarvo_long_test_limits ${_tarvo_i} _tarvo_name)
  list(GET _tarvo_long_test_limits ${_tarvo_j} _tarvo_limit)
  # A test this build does not have (no front end) is passed over. The
  # longest start first (ctest runs a higher cost first where it has no
  # times of its own yet, as in a fresh clone), so that no run waits at its
  # end on the held sessions' two minute ticks.
  set_tests_properties("${_tarvo_name}" PROPERTIES TIMEOUT ${_tarvo_limit} COST ${_tarvo_limit})
endforeach()
