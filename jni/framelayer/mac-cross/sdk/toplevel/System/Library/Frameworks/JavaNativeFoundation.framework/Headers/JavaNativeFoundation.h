// Stand-in: the part of JavaNativeFoundation the macOS painter uses, the
// native-method scope, Java exceptions carried as Foundation exceptions, and
// work handed to the AppKit main thread. Only declares; the framework's
// library is the .tbd of the SDK's layout. Both layouts take this header.
#pragma once

#import <Foundation/Foundation.h>
#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens an autorelease scope for one native call; the token may be null.
void* JNFNativeMethodEnter(void);
// Closes the scope that the token opened.
void JNFNativeMethodExit(void* token);

#ifdef __cplusplus
}
#endif

@interface JNFException : NSException
// Raises the pending Java exception as a Foundation exception; the Java
// exception is no longer pending while this one unwinds.
+ (void)raise:(JNIEnv*)env throwable:(jthrowable)throwable;
// Leaves a Java exception thrown for the caller: a JNFException's own
// throwable, or a java.lang.RuntimeException with any other's reason.
+ (void)throwToJava:(JNIEnv*)env exception:(NSException*)exception;
@end

@interface JNFRunLoop : NSObject
// Runs the block on the main thread; when waiting, returns after it finished.
+ (void)performOnMainThreadWaiting:(BOOL)waitUntilDone withBlock:(void (^)(void))block;
@end
