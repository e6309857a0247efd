/*
 * Defines the one global tool manager pointer, empty until assigned.
 */
#include "CToolManager.h"

boost::shared_ptr<CToolManager> pGlobalToolManager_G;
