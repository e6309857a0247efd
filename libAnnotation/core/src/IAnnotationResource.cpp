/*
 * Defines the global shared pointer to the annotation resource, empty at start.
 */
#include "IAnnotationResource.h"

boost::shared_ptr<IAnnotationResource> pAnnotationResource_G;
