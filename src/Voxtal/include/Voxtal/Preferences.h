/*
 * Gives compile-time spellings for stored settings, and fallback values for some of them; there is
 * no code to run and no state. The constants fit the arguments of the typed readers and writers in
 * the same namespace: a store, a key path, a value name and a default. Constants are grouped by
 * nested namespace, so short names such as Key recur with different texts and need their
 * qualifier. The texts are part of the stored data: if one is changed, values saved under the old
 * text are no longer found and reads give the default. Renaming only the C++ identifier leaves
 * stored data reachable.
 */
#pragma once

// The preference store, key paths, value names and defaults of the response
// system and its neighbours. Key paths have one backslash between parts.

namespace Voxtal::Preferences {

// ScrivletInstall declares its own File, which hides this one inside that namespace. That one is
// wchar_t text and does not convert to the char16_t file argument of the store functions, so the
// two cannot be swapped.
inline constexpr const char16_t* File = u"Response";
inline constexpr const char16_t* Path = u"Software\\Orvan Technologies\\Response";
// Equals Path, a backslash and SoftwareService::Key, but is written out in full, so a change to
// either of those must be repeated here.
inline constexpr const char16_t* SoftwareServicePath
    = u"Software\\Orvan Technologies\\Response\\SoftwareService";
// A sibling of the Response key, not a child of it: both sit directly under "Orvan Technologies".
inline constexpr const char16_t* ClassroomSuitePath = u"Software\\Orvan Technologies\\Orvan Classroom Suite";

namespace Languages {
inline constexpr const char16_t* LanguageSetup = u"Software\\Orvan Technologies\\Language Setup";
inline constexpr const char16_t* LanguagesFolderKey = u"LanguagesFolder";
inline constexpr const char16_t* TutorkitName = u"Tutorkit";
inline constexpr const char16_t* PivaraName = u"Pivara";
} // namespace Languages

namespace ScrivletInstall {
// A full path from "Software" down, unlike Install::Key, which holds only the last part, "Install
// Information".
inline constexpr const char16_t* Key
    = u"Software\\Orvan Technologies\\Scrivlet Software\\Install Information";
inline constexpr const char16_t* Value = u"ScrivletExePath";
// The lesson product's preference domain.
inline constexpr const wchar_t* File = L"example.orvan.Registry";
} // namespace ScrivletInstall

namespace Install {
// A single path part with no parent, so it must be joined to a parent path with one backslash
// before it names a complete key.
inline constexpr const char16_t* Key = u"Install Information";
inline constexpr const char16_t* Manager = u"ManagerPath";
inline constexpr const char16_t* Clicker = u"ClickerPath";
inline constexpr const char16_t* Tray = u"TrayPath";
inline constexpr const char16_t* SoftwareService = u"SoftwareServicePath";
inline constexpr const char16_t* HardwareService = u"HardwareServicePath";
// The identifier and the stored text differ here and in the next line: the values are
// "ResponsePath" and "SetupToolPath". Search for the text, not the identifier, when tracing stored
// data.
inline constexpr const char16_t* VoxtalPath = u"ResponsePath";
inline constexpr const char16_t* ResponseSetupToolPath = u"SetupToolPath";
inline constexpr const char16_t* ResponseSupportPath = u"ResponseSupportPath";
} // namespace Install

namespace ClassList {
inline constexpr const char16_t* Key = u"Class List";
// Four separate values, not one list, so a longer history needs a new constant for each added
// entry.
inline constexpr const char16_t* File1 = u"RecentFile1";
inline constexpr const char16_t* File2 = u"RecentFile2";
inline constexpr const char16_t* File3 = u"RecentFile3";
inline constexpr const char16_t* File4 = u"RecentFile4";
inline constexpr const char16_t* LastOpenedDir = u"LastOpenedDir";
inline constexpr const char16_t* OpenFileArg = u"OpenFileArg";
} // namespace ClassList

namespace Settings {
inline constexpr const char16_t* Key = u"Settings";
inline constexpr const char16_t* AlertLogOn = u"AlertLogOn";
inline constexpr const char16_t* AlertLogOff = u"AlertLogOff";
inline constexpr const char16_t* AlertRaisedHand = u"AlertRaisedHand";
inline constexpr const char16_t* AlertClickerLowBattery = u"AlertClickerLowBattery";
inline constexpr const char16_t* AlertClickerPoorSignal = u"AlertClickerPoorSignal";
// GetPoorSignalStrength, in this same namespace, reads its setting once per process and gives 5
// when it is absent; no default constant is kept here.
inline constexpr const char16_t* PoorSignalStrength = u"PoorSignalStrength";
inline constexpr const char16_t* ExportResultsToCSVDefaults = u"ExportResultsToCSVDefaults";
} // namespace Settings

namespace SoftwareService {
inline constexpr const char16_t* Key = u"SoftwareService";
inline constexpr const char16_t* NetworkName = u"NetworkName";
inline constexpr const char16_t* DefaultFeedback = u"DefaultFeedback";
inline constexpr const char16_t* Logging = u"Logging";
inline constexpr const char16_t* HistoryFile = u"HistoryFile";
inline constexpr const char16_t* TransactionLogFile = u"TransactionLogFile";
inline constexpr const char16_t* Uri = u"Uri";
inline constexpr const char16_t* HttpPort = u"HttpPort";
inline constexpr const char16_t* HttpsPort = u"HttpsPort";
inline constexpr const char16_t* Certificate = u"Certificate";
inline constexpr const char16_t* PrivateKey = u"PrivateKey";
inline constexpr const char16_t* AllowAnon = u"AllowAnon";
inline constexpr const char16_t* CertificateFolder = u"CertificateFolder";
// Kept apart from BasePort under its own value name; GetUri builds the local service's address on
// the user's current base port.
inline constexpr const char16_t* CurrentBasePort = u"CurrentBasePort";
inline constexpr const char16_t* PowerSaveGrace = u"PowerSaveGrace";
inline constexpr const char16_t* PoorSignalization = u"PoorSignalization";
inline constexpr const char16_t* TurnOffDelay = u"TurnOffDelay";
inline constexpr const char16_t* CurrentFilePort = u"CurrentFilePort";
inline constexpr const char16_t* CurrentSecureBasePort = u"CurrentSecureBasePort";
inline constexpr const char16_t* BasePort = u"BasePort";
// The stored name is "FilePort", without the "Base" that the identifier carries.
inline constexpr const char16_t* BaseFilePort = u"FilePort";
inline constexpr const char16_t* SecureBasePort = u"SecureBasePort";
// The web edition's server.
inline constexpr const char16_t* ResponseKQ5ServerHost = u"ResponseKQ5ServerHost";
inline constexpr const char16_t* ResponseKQ5ServerPath = u"ResponseKQ5ServerPath";
inline constexpr const char16_t* ResponseKQ5Website = u"ResponseKQ5Website";

// A bare file name without a folder: GetLogFilePath puts the default name in the response folder
// when no history file is stored.
inline constexpr const char16_t* DefaultHistoryFileName = u"ResponseSoftwareService.history.xml";
inline constexpr const char16_t* DefaultTransactionLogFileName = u"ResponseSoftwareServiceTransactions.log";
// The port inside this address repeats DefaultBasePort and DefaultHttpPort, so all three must
// change together.
inline constexpr const char16_t* DefaultUri = u"http://localhost:23456";
// The port defaults exist twice, as text here and as integers below, because string and integer
// reads take different default types. Each pair must agree: "23456" with DefaultHttpPort, "23457"
// with DefaultHttpsPort, "23458" with DefaultFileHttpPort.
inline constexpr const char16_t* DefaultBasePort = u"23456";
inline constexpr const char16_t* DefaultSecureBasePort = u"23457";
inline constexpr const char16_t* DefaultBaseFilePort = u"23458";
inline constexpr const char16_t* DefaultCertificate = u"dh";
inline constexpr const char16_t* DefaultPrivateKey = u"";
inline constexpr const char16_t* DefaultCertificateFolder = u"";
inline constexpr int DefaultHttpPort = 23456;
inline constexpr int DefaultHttpsPort = 23457;
inline constexpr int DefaultFileHttpPort = 23458;
inline constexpr int DefaultTurnOffDelay = 10800;
inline constexpr int DefaultPoorSignalization = 45;
inline constexpr int DefaultPowerSaveGrace = 90;
} // namespace SoftwareService

namespace VoxtalTeacher {
// The stored text is "ResponseTeacher", not the namespace's name.
inline constexpr const char16_t* Key = u"ResponseTeacher";
inline constexpr const char16_t* BasicMode = u"BasicMode";
inline constexpr const char16_t* PageToOpen = u"PageToOpen";
} // namespace VoxtalTeacher

namespace HardwareService {
inline constexpr const char16_t* Key = u"HardwareService";
inline constexpr const char16_t* BaudRate = u"BaudRate";
inline constexpr const char16_t* ActiveDuration = u"ActiveDuration";
inline constexpr const char16_t* EnergyDuration = u"EnergyDuration";
inline constexpr const char16_t* BackgroundActiveDuration = u"BackgroundActiveDuration";
inline constexpr const char16_t* BackgroundEnergyDuration = u"BackgroundEnergyDuration";
inline constexpr const char16_t* BackgroundScanInterval = u"BackgroundScanInterval";
inline constexpr const char16_t* ScanThresholdGoodPoor = u"ScanThresholdGoodPoor";
inline constexpr const char16_t* ScanThresholdExcellentGood = u"ScanThresholdExcellentGood";
inline constexpr const char16_t* ChannelAnalysis = u"ChannelAnalysis";
inline constexpr const char16_t* ChannelAnalysisFrequency = u"ChannelAnalysisFrequency";
// Each value name above from BaudRate to ChannelAnalysisFrequency has its integer default in this
// block, so a new setting needs an entry in both.
inline constexpr int DefaultBaudRate = 19200;
inline constexpr int DefaultActiveDuration = 6;
inline constexpr int DefaultEnergyDuration = 5;
inline constexpr int DefaultBackgroundActiveDuration = 7;
inline constexpr int DefaultBackgroundEnergyDuration = 6;
inline constexpr int DefaultBackgroundScanInterval = 7;
inline constexpr int DefaultScanThresholdGoodPoor = 25;
inline constexpr int DefaultScanThresholdExcellentGood = 1;
inline constexpr int DefaultChannelAnalysis = 0;
inline constexpr int DefaultChannelAnalysisFrequency = 5;
// The most questions one quiz may hold.
inline constexpr int MaxQuestionsPerQuiz = 40;
} // namespace HardwareService

namespace AttendanceCoordinator {
// Unlike the service groups, this one declares no Key, so the value name alone does not say which
// key path it belongs under.
inline constexpr const char16_t* ConnectionInfo = u"ConnectionInfo";
} // namespace AttendanceCoordinator

} // namespace Voxtal::Preferences
